/*
 * Turns the comm driver's modem status word into four named lines.
 */
#include "shell/modem_lines.h"

#include "platform/comm.h"

namespace korvane {

std::vector<ModemLine> ModemLinesOf(uint16_t status) {
  return {{"CD", (status & MS_RLSD_ON) != 0},
          {"DSR", (status & MS_DSR_ON) != 0},
          {"CTS", (status & MS_CTS_ON) != 0},
          {"RI", (status & MS_RING_ON) != 0}};
}

std::vector<ModemLine> ReadModemLines(int16_t commId) {
  uint16_t status = 0;
  // Tested left to right: the status is asked for only once the port number and its modem lines
  // are confirmed.
  if (commId < 0 || HasCommModemLines(commId) != 1 || GetCommModemStatus(commId, &status) != 0)
    return {};
  return ModemLinesOf(status);
}

}  // namespace korvane
