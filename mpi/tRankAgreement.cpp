/*
 * Each agreement is one collective sum of a failure flag followed by the counters. When any rank
 * reports a failure, two more collectives choose the lowest failing rank and broadcast its error
 * text, so every rank builds the same tRankFailure. sum throws that failure, fail returns it, and
 * failureOf passes an agreed failure through unchanged. Every rank must call meet equally often,
 * because each call makes the same collective calls on all ranks.
 */
#include "mpi/tRankAgreement.h"

#include <algorithm>
#include <optional>
#include <string>

namespace drovelin::mpi {

namespace {

std::string onRank(int aRank, int aRanks) {
  return "on rank " + std::to_string(aRank) + " of " + std::to_string(aRanks) + ": ";
}

// The error as one text to broadcast: module and name of its type on a line each, then the
// message, which may hold line breaks of its own.
std::string textOf(const tEscapedError& aError) {
  return aError.type.module + '\n' + aError.type.name + '\n' + aError.message;
}

// This reverses textOf by splitting at the first two line breaks only, so breaks inside the
// message stay in it: "m\nN\na\nb" gives module "m", name "N" and message "a\nb".
tEscapedError errorOf(const std::string& aText) {
  const std::size_t moduleEnd = aText.find('\n');
  const std::size_t nameEnd = aText.find('\n', moduleEnd + 1);
  return {{aText.substr(0, moduleEnd), aText.substr(moduleEnd + 1, nameEnd - moduleEnd - 1)},
          aText.substr(nameEnd + 1)};
}

}  // namespace

tRankFailure::tRankFailure(int aRank, int aRanks, tEscapedError aError)
    : std::runtime_error(onRank(aRank, aRanks) + aError.message),
      fRank(aRank),
      fError(std::move(aError)) {}

tEscapedError tRankFailure::reportedOn(int aRank) const {
  // Only the failing rank keeps the bare message; the others report what(), which starts with "on
  // rank N of M: ".
  return aRank == fRank ? fError : tEscapedError{fError.type, what()};
}

tRankAgreement::tRankAgreement(MPI_Comm aCommunicator) : fCommunicator(aCommunicator) {
  MPI_Comm_rank(fCommunicator, &fRank);
  MPI_Comm_size(fCommunicator, &fRanks);
}

tRankAgreement::tCounters tRankAgreement::sum(const tCounters& aCounters) {
  tCounters sums = aCounters;
  // When no rank has failed, meet has overwritten sums with the totals over all ranks.
  if (std::optional<tRankFailure> failure = meet(sums, nullptr)) throw *failure;
  return sums;
}

tRankFailure tRankAgreement::fail(const tEscapedError& aError) {
  tCounters ignored{};
  // The dereference holds because this rank adds 1 to the failure count, so meet always returns a
  // failure here.
  return *meet(ignored, &aError);
}

tRankFailure tRankAgreement::failureOf(const std::exception_ptr& aError) {
  try {
    std::rethrow_exception(aError);
  } catch (const tRankFailure& failure) {
    return failure;
  } catch (...) {
    return fail(tEscapedError::describe(std::current_exception()));
  }
}

// The first value counts the failed ranks; when there is one, the lowest failing rank's error
// goes to every rank.
std::optional<tRankFailure> tRankAgreement::meet(tCounters& aCounters,
                                                 const tEscapedError* aOwnError) {
  std::array<std::int64_t, kCounters + 1> values{};
  // Slot 0 counts failing ranks and the counters follow, so one reduction carries both.
  values[0] = aOwnError != nullptr ? 1 : 0;
  std::copy(aCounters.begin(), aCounters.end(), values.begin() + 1);
  MPI_Allreduce(MPI_IN_PLACE, values.data(), static_cast<int>(values.size()), MPI_INT64_T, MPI_SUM,
                fCommunicator);
  // Only this rank's reduction buffer is counted: 5 values of 8 bytes, so 40 bytes.
  fBytesSent += static_cast<std::int64_t>(sizeof values);
  if (values[0] == 0) {
    std::copy(values.begin() + 1, values.end(), aCounters.begin());
    return std::nullopt;
  }
  // Ranks without an error offer fRanks, which is above every real rank, so MPI_MIN finds the
  // lowest failing one: ranks 2 and 3 failing out of 4 gives 2.
  const int candidate = aOwnError != nullptr ? fRank : fRanks;
  int failing = 0;
  MPI_Allreduce(&candidate, &failing, 1, MPI_INT, MPI_MIN, fCommunicator);
  std::string text = fRank == failing ? textOf(*aOwnError) : std::string();
  auto length = static_cast<std::int64_t>(text.size());
  // The length goes out first so that the other ranks can size their buffers before the text
  // arrives.
  MPI_Bcast(&length, 1, MPI_INT64_T, failing, fCommunicator);
  text.resize(static_cast<std::size_t>(length));
  MPI_Bcast(text.data(), static_cast<int>(length), MPI_CHAR, failing, fCommunicator);
  return tRankFailure(failing, fRanks, errorOf(text));
}

}  // namespace drovelin::mpi
