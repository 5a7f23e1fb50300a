// What a game supplies: the shell calls these and nothing else of the game.
#pragma once
#include <cstdint>

// What a game may leave out: a weak reference where the program format has
// them (ELF, WebAssembly); a Windows program (PE) takes the framework's own
// default definitions instead, each linked only when the game has none.
#if defined(__ELF__) || defined(__wasm__)
#define OM_GAME_OPTIONAL [[gnu::weak]]
#else
#define OM_GAME_OPTIONAL
#endif

void StartPlay();              // once, after the window exists
void OnActivate(int32_t active);  // 0 or 1
void Scene1Frame();            // the frame function of scene 1

// The window title (also the name of the single-instance guard); a game that
// does not define it (or defines it empty) is titled "Pilefall".
OM_GAME_OPTIONAL extern const char GameTitle[];

// Frame functions of scenes 2 to 9, for games that have them.
OM_GAME_OPTIONAL void Scene2Frame();
OM_GAME_OPTIONAL void Scene3Frame();
OM_GAME_OPTIONAL void Scene4Frame();
OM_GAME_OPTIONAL void Scene5Frame();
OM_GAME_OPTIONAL void Scene6Frame();
OM_GAME_OPTIONAL void Scene7Frame();
OM_GAME_OPTIONAL void Scene8Frame();
OM_GAME_OPTIONAL void Scene9Frame();
