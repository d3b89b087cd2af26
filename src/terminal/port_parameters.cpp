/*
 * Writes the port settings to an object stream and reads them back, and sorts the outcome of
 * loading the parameter file into three cases: could not be opened, damaged, or read whole.
 */
#include "terminal/port_parameters.h"

#include <cerrno>

#include "persist/file_stream.h"

namespace korvane {

void PortParameters::Store(ObjectStream& stream) const {
  // DeviceBlock is packed in its stored little-endian layout.
  stream.StreamWrite(&Block, sizeof(Block));
  // Load must read in this same order, block first, since nothing in between marks the fields.
  stream.WriteInt16(PortNumber);
}

std::unique_ptr<StreamableObject> PortParameters::Load(ObjectStream& stream) {
  auto parameters = std::make_unique<PortParameters>();
  stream.StreamRead(&parameters->Block, sizeof(parameters->Block));
  parameters->PortNumber = stream.ReadInt16();
  return parameters;
}

bool RegisterPortParameters(TypeRegistry& registry) {
  return registry.Register<PortParameters>(PortParameters::kTypeId);
}

const TypeRegistry& ParameterFileTypes() {
  // Built once, on the first call, so the reference handed out stays valid for later streams.
  static const TypeRegistry types = [] {
    TypeRegistry registry;
    RegisterPortParameters(registry);
    return registry;
  }();
  return types;
}

LoadedParameters LoadParameterFile(const std::string& path) {
  FileStream stream(path, StreamMode::Open, ParameterFileTypes());
  if (!stream.IsOpen()) {
    const int error = static_cast<int>(stream.Info());
    return {std::nullopt, false, error == ENOENT || error == ENOTDIR ? 0 : error};
  }
  std::unique_ptr<StreamableObject> object = stream.ReadObject();
  stream.Close();
  auto* parameters = dynamic_cast<PortParameters*>(object.get());
  // The cast gives null for no object as well as for another type. The result holds a copy,
  // because the loaded object is freed on return.
  if (stream.Ok() && parameters != nullptr) return {*parameters, false};
  return {std::nullopt, true};
}

}  // namespace korvane
