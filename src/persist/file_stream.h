// The file stream of the data files. Open (0x3D00) reads an existing file. Create (0x3C00)
// saves through an atomic save (platform/atomic_file.h): Close puts the new file in the
// target's place only when the whole save went without a stream error; a failed or abandoned
// save leaves the previous file untouched. So a save cut short can never destroy the phone
// directory or a script.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "persist/object_stream.h"
#include "platform/atomic_file.h"

namespace korvane {

enum class StreamMode : uint16_t {
  Create = 0x3C00,  // create the file, or replace an existing one; write
  Open = 0x3D00,    // open an existing file for reading
};

class FileStream final : public ObjectStream {
 public:
  // Opens the file; on failure the status is InitError with errno as info and the stream
  // holds no file.
  FileStream(const std::string& path, StreamMode mode, const TypeRegistry& registry);
  // Closes the stream. A save that was neither closed nor failed is committed, except while
  // an exception unwinds, when it is abandoned.
  ~FileStream() override;

  bool IsOpen() const { return fd_ >= 0 || (save_ && save_->Ok()); }
  StreamMode Mode() const { return mode_; }

  // For a file open for reading: its size less what has been read.
  std::optional<std::size_t> RemainingBytes() const override;

  // Closes the file when one is open. For a save: commits it when the status is Ok (a failure
  // there sets Error and keeps the old file); otherwise discards what was written. Closing
  // twice does nothing.
  void Close();

 protected:
  Transfer ReadBytes(void* buffer, std::size_t count) override;
  Transfer WriteBytes(const void* buffer, std::size_t count) override;

 private:
  void OpenForReading(const std::string& path);

  StreamMode mode_;
  int fd_ = -1;                       // reading
  std::unique_ptr<AtomicFile> save_;  // saving
  int exceptions_at_open_ = 0;
};

}  // namespace korvane
