// The transfer library libpaketo.so, bound explicitly for the program's whole run. The program
// also links it (the transfer commands call TRANSFER directly), so the explicit load only
// holds one more reference that is given back at the end. It is loaded by its SONAME
// (libpaketo.so.0): the unversioned name is a link for building against it, which a system
// need not have.
#pragma once

namespace korvane {

class TransferLibrary {
 public:
  // Loads the library; a failure is not an error here (the program is linked to it).
  TransferLibrary();
  // Releases the library.
  ~TransferLibrary();
  TransferLibrary(const TransferLibrary&) = delete;
  TransferLibrary& operator=(const TransferLibrary&) = delete;

  bool Loaded() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

}  // namespace korvane
