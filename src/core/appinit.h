#pragma once

namespace orbitra {

// Sets the application's identity (name "orbitra", version) and registers the library's
// types. Called first by the program and by every test; calling it also keeps the library
// linked under --as-needed.
void initLibrary();

}  // namespace orbitra
