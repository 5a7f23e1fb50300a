// Every framework record back to its start value. The platform layer can be
// restarted between tests (plat::test::Reset); the framework's records must
// then forget the surfaces, buffers and contexts of the layer that went away.
#pragma once

namespace testgame {

void ResetFrameworkRecords();

}  // namespace testgame
