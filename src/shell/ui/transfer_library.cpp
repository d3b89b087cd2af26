/*
 * Holds one dlopen reference to the library for the object's lifetime.
 */
#include "shell/ui/transfer_library.h"

#include <dlfcn.h>

namespace korvane {

TransferLibrary::TransferLibrary() : handle_(dlopen(PAKETO_SONAME, RTLD_NOW)) {}

TransferLibrary::~TransferLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

}  // namespace korvane
