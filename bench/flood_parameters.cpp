/*
 * Fills a device block, wraps it as port parameters and writes that one object to a newly created
 * parameter file in the given folder.
 */
#include "flood_parameters.h"

#include "persist/file_stream.h"
#include "platform/comm.h"
#include "terminal/port_parameters.h"
#include "terminal/serial_link.h"

bool WriteFlowControlParameters(const std::string& home) {
  DeviceBlock block{};
  block.BaudRate = 2400;
  block.ByteSize = 8;
  block.Flags2 = DCB_F2_INX;
  // DC1 lets a halted sender go on; DC3 stops it.
  block.XonChar = 0x11;
  block.XoffChar = 0x13;
  const korvane::PortParameters parameters(block, 0);
  korvane::FileStream stream(home + korvane::SerialLink::kParameterFile,
                             korvane::StreamMode::Create, korvane::ParameterFileTypes());
  stream.WriteObject(parameters);
  stream.Close();
  return stream.Ok();
}
