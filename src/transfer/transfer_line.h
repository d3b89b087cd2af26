// The port a transfer runs on, and the caller's wish to stop it. While the engine waits for
// the other side, it lets the window system handle its pending events now and then; after
// each such turn it asks the caller's stop query, since a stop the user asks for (a key
// pressed) arrives in those events. Once the query has said stop, the line stays stopped: the
// wait in progress ends at once, every later one at its start, and the engine sends its abort
// sequence instead of going on.
//
// The waiting itself is counted in polls (port_io.h): a wait for input stands for up to a
// given number of polls and uses as many as its time took. The count of polls' worth of
// waiting since the last turn of the events goes on from one read to the next, so reads with
// a single short wait each still let the events in, in turn.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "transfer/paketo.h"

namespace korvane {

class TransferLine {
 public:
  // A null stopQuery never stops.
  explicit TransferLine(uint8_t port, TransferStopQuery stopQuery = nullptr)
      : port_(port), stopQuery_(stopQuery) {}
  // The stop query of PAKETO_SEND and PAKETO_RECEIVE, which carries the caller's context; an
  // empty one never stops.
  TransferLine(uint8_t port, std::function<bool()> stopQuery)
      : port_(port), stopQuery_(std::move(stopQuery)) {}

  uint8_t Port() const { return port_; }

  // Waits up to `polls` polls' time for input, first letting the window system handle its
  // events (and asking the stop query) when kPollsPerPump polls' worth of waiting have gone by
  // since they last were. Returns the polls the wait used: all of them when no input came, else
  // its time in polls, at least one; 0, without waiting, once the line is stopped.
  int32_t WaitPolls(int32_t polls);

  // Lets the window system handle its events and asks the stop query now, as a wait would:
  // for a transfer that streams without waiting. Returns false once the line is stopped.
  bool PumpNow();

  // The caller has asked to stop.
  bool StopRequested() const { return stopped_; }

 private:
  uint8_t port_;
  std::function<bool()> stopQuery_;
  bool stopped_ = false;
  int32_t sincePump_ = 0;  // polls' worth of waiting since the events were last handled
};

}  // namespace korvane
