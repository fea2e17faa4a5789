#pragma once

#include <mpi.h>

#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>

#include "run/tTypeName.h"

namespace drovelin::mpi {

// The error that ended a rank, as every rank of the job learns it.
class tRankFailure : public std::runtime_error {
 public:
  tRankFailure(int aRank, int aRanks, tEscapedError aError);

  int rank() const { return fRank; }
  // The error as the failing rank saw it.
  const tEscapedError& error() const { return fError; }
  // The error as rank aRank reports it: the failing rank as it saw it, any other with "on rank N
  // of M: " before the message.
  tEscapedError reportedOn(int aRank) const;

 private:
  int fRank;
  tEscapedError fError;
};

// The ranks of a job meet at agreements: each is a sum over every rank of a few counters that
// also carries whether a rank has failed. A rank that fails between two agreements takes part
// in the next one with its error (fail), where every rank learns of it; all of them then end
// with the error of the lowest failing rank, and none is left waiting in an exchange the failed
// rank never reaches. Every exchange between the ranks therefore begins with an agreement, and
// nothing between that agreement and the end of the exchange may fail on one rank alone.
class tRankAgreement {
 public:
  static constexpr std::size_t kCounters = 4;
  using tCounters = std::array<std::int64_t, kCounters>;

  explicit tRankAgreement(MPI_Comm aCommunicator = MPI_COMM_WORLD);

  int rank() const { return fRank; }
  int ranks() const { return fRanks; }
  MPI_Comm communicator() const { return fCommunicator; }

  // The sums of aCounters over the ranks. Throws tRankFailure when a rank has failed.
  tCounters sum(const tCounters& aCounters = {});
  // This rank's part in the agreement at which its error becomes known to every rank; returns
  // the failure they all report, that of the lowest failing rank.
  tRankFailure fail(const tEscapedError& aError);
  // The same for an error that escaped a piece of work: an agreement already reported, passed
  // on as it is, or this rank's own, which it takes part in the next agreement with.
  tRankFailure failureOf(const std::exception_ptr& aError);

  // Bytes this rank has contributed to agreements.
  std::int64_t bytesSent() const { return fBytesSent; }

 private:
  // Sums aCounters in place, or gives the failure of the lowest failing rank.
  std::optional<tRankFailure> meet(tCounters& aCounters, const tEscapedError* aOwnError);

  MPI_Comm fCommunicator;
  int fRank = 0;
  int fRanks = 1;
  std::int64_t fBytesSent = 0;
};

}  // namespace drovelin::mpi
