/*
 * Hands out two directory paths compiled in as macros.
 */
#include "support/dirs.h"

namespace testgame {

const char* TestdataDir() { return OM_TESTDATA_DIR; }
const char* BinaryDir() { return OM_BINARY_DIR; }

}  // namespace testgame
