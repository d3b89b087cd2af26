// The entry points of libpaketo.so.

#include "transfer/paketo.h"

#include "transfer/block_transfer.h"
#include "transfer/default_callback.h"
#include "transfer/receive_file.h"
#include "transfer/send_file.h"
#include "transfer/transfer_result.h"

extern "C" PAKETO_EXPORT int16_t TRANSFER(const char* fileName, uint8_t port, uint8_t send,
                                          uint8_t reserved, TransferCallback callback) {
  return TRANSFER_WITH_STOP(fileName, port, send, reserved, callback, nullptr);
}

extern "C" PAKETO_EXPORT int16_t TRANSFER_WITH_STOP(const char* fileName, uint8_t port,
                                                    uint8_t send, uint8_t reserved,
                                                    TransferCallback callback,
                                                    TransferStopQuery stopQuery) {
  using namespace korvane;
  if (!callback) callback = DefaultCallback;
  // Reserved other than 0 has no meaning: refuse before the file or the port is touched.
  if (reserved != 0) return Code(TransferResult::ReservedRejected);
  int16_t ioResult = 0;
  std::unique_ptr<BlockTransfer> transfer =
      BlockTransfer::Create(send != 0, port, fileName, ioResult);
  if (!transfer) return ioResult;
  TransferLine line(port, stopQuery);
  int16_t result =
      send != 0 ? SendFile(*transfer, line, callback) : ReceiveFile(*transfer, line, callback);
  // A received file that cannot be finished on disk is no success.
  int16_t finished = transfer->Finish(result == Code(TransferResult::Success));
  if (result == Code(TransferResult::Success) && finished != 0) result = finished;
  return result;
}

extern "C" PAKETO_EXPORT int16_t WEP(int16_t) {
  return 1;
}
