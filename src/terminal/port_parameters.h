// The stored form of the serial port settings: the port's 25-byte device control block and
// the port number (0 = COM1, any other value = COM2). It is the one object of KORVANE.PRM,
// type 1004 in the object stream; the 25 bytes are kept exactly as the driver reported them,
// so fields the program never sets survive a load and store unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "persist/object_stream.h"
#include "persist/streamable_object.h"
#include "persist/type_registry.h"
#include "platform/comm.h"

namespace korvane {

class PortParameters final : public StreamableObject {
 public:
  static constexpr uint16_t kTypeId = 1004;

  PortParameters() = default;
  PortParameters(const DeviceBlock& block, int16_t portNumber)
      : Block(block), PortNumber(portNumber) {}

  uint16_t TypeId() const override { return kTypeId; }
  // The 25 bytes of the block, then the port number.
  void Store(ObjectStream& stream) const override;
  // Reads what Store writes.
  static std::unique_ptr<StreamableObject> Load(ObjectStream& stream);

  DeviceBlock Block{};
  int16_t PortNumber = 0;
};

// Registers PortParameters under 1004 (again registering does no harm).
bool RegisterPortParameters(TypeRegistry& registry);

// The stored types of KORVANE.PRM: PortParameters only.
const TypeRegistry& ParameterFileTypes();

struct LoadedParameters {
  std::optional<PortParameters> parameters;  // none: the defaults apply
  // The file is there but holds no parameters read whole (a stream error, another object).
  bool damaged = false;
  // The file is there but could not be opened at all: the system's error code (errno), else 0.
  int openError = 0;
};

// The parameters stored at `path`. A missing file gives none, is not damaged and has no
// openError.
LoadedParameters LoadParameterFile(const std::string& path);

}  // namespace korvane
