// Where the tests find their data and the programs they run. Only dirs.cpp is
// compiled with these paths, so every other test source is the same in every
// clone and the compiler cache serves it to each.
#pragma once

namespace testgame {

const char* TestdataDir();  // tests/data in the source tree
const char* BinaryDir();    // the top of the build

}  // namespace testgame
