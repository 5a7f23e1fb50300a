// What a game supplies: the shell calls these and nothing else of the game.
#pragma once
#include <cstdint>

void StartPlay();              // once, after the window exists
void OnActivate(int32_t active);  // 0 or 1
void Scene1Frame();            // the frame function of scene 1

// The window title (also the name of the single-instance guard); a game that
// does not define it is titled "Pilefall".
[[gnu::weak]] extern const char GameTitle[];

// Frame functions of scenes 2 to 9, for games that have them.
[[gnu::weak]] void Scene2Frame();
[[gnu::weak]] void Scene3Frame();
[[gnu::weak]] void Scene4Frame();
[[gnu::weak]] void Scene5Frame();
[[gnu::weak]] void Scene6Frame();
[[gnu::weak]] void Scene7Frame();
[[gnu::weak]] void Scene8Frame();
[[gnu::weak]] void Scene9Frame();
