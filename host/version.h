#pragma once
// The version of this build of the host and the library, and the commit it was built from (with
// "-dirty" when the tree had changes not committed).

namespace kovra::host {

const char* version();
const char* commit();

} // namespace kovra::host
