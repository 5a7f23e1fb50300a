// The tour's scene list, in the order Left and Right visit them. A family's
// scene is linked only once its operations are in the framework (see
// CMakeLists.txt); the ones not linked are left out here by their null address.
#include <array>
#include <span>
#include <vector>

#include "tour.h"

namespace tour {

[[gnu::weak]] extern const Scene TransitionScene;
[[gnu::weak]] extern const Scene PrimitiveScene;
[[gnu::weak]] extern const Scene RasterScene;
[[gnu::weak]] extern const Scene FilterScene;
[[gnu::weak]] extern const Scene BlendScene;
[[gnu::weak]] extern const Scene LightScene;
[[gnu::weak]] extern const Scene GlowScene;
[[gnu::weak]] extern const Scene RotationScene;
[[gnu::weak]] extern const Scene WarpScene;
[[gnu::weak]] extern const Scene TunnelScene;
[[gnu::weak]] extern const Scene WipeScene;
[[gnu::weak]] extern const Scene TextBoxScene;

std::span<const Scene* const> SceneList() {
  static const std::vector<const Scene*> scenes = [] {
    const std::array<const Scene*, 12> all = {
        &TransitionScene, &PrimitiveScene, &RasterScene,   &FilterScene, &BlendScene, &LightScene,
        &GlowScene,       &RotationScene,  &WarpScene,     &TunnelScene, &WipeScene,  &TextBoxScene,
    };
    std::vector<const Scene*> linked;
    for (const Scene* s : all)
      if (s) linked.push_back(s);
    return linked;
  }();
  return scenes;
}

}  // namespace tour
