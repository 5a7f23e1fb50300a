/*
 * Overwrites the framework's global state so that nothing set by one test reaches the next.
 * FreshGame calls it after resetting the platform layer and before clearing the hooks.
 */
#include "support/records.h"

#include "om/om.h"
#include "om/sound.h"

namespace testgame {

void ResetFrameworkRecords() {
  omSystem::InitState();
  ScreenState = ScreenStateRecord{};
  TransitionState = TransitionStateRecord{};
  OverlayState = OverlayStateRecord{};
  for (DrawObject& o : DrawObjectTable) o = DrawObject{};
  KeySetting = KeySettingRecord{};
  ClipRect = {};
  PackPath[0] = '\0';
  WipeState = 0;
  WipeRect = {};
  WipeClosing = WipeKind = WipeBand = WipeOpened = WipeClosed = 0;
  WipeSpeed = 0.0f;
  TunnelSizes = TunnelSizesRecord{};
  RasterState = RasterStateRecord{};
  FilterState = FilterStateRecord{};
  FontDescriptor = nullptr;
  TextContext = TextContextRecord{};
  for (win::RECT& r : GlyphRectTable) r = {};
  // Entry 0 holds the box around the whole text, so an empty table counts 1.
  GlyphRectCount = 1;
  RevealCount = 0;
  RevealClock = 0.0f;
  SoundDevice = SoundDeviceRecord{};
  for (SoundObject& o : SoundObjectTable) o = SoundObject{};
  MidiState = MidiStateRecord{};
  // Must follow the ScreenState assignment above, which would overwrite it.
  ScreenState.Fullscreen = 0;
}

}  // namespace testgame
