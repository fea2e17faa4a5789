#pragma once

#include <filesystem>
#include <functional>

class GDALDataset;

namespace drovelin {

// What every GDAL writer needs while it works: the drivers registered (once per process) and
// GDAL's own error printing silenced, since each failure becomes an IoError that names the file
// and quotes GDAL's last message.
class GdalSession {
 public:
  GdalSession();
  ~GdalSession();
  GdalSession(const GdalSession&) = delete;
  GdalSession& operator=(const GdalSession&) = delete;

  [[noreturn]] static void fail(const std::filesystem::path& aFile, const char* aWhat);
  // Throws through fail() when GDAL has recorded a failure since the session began.
  static void requireNoFailure(const std::filesystem::path& aFile, const char* aWhat);
  // Runs aWork on a dataset GDAL created for aFile (a failure if it is null), then closes the
  // dataset, which writes it, whether aWork throws or not; failures name aFile and aWhat.
  static void writeAndClose(GDALDataset* aDataset, const std::filesystem::path& aFile,
                            const char* aWhat, const std::function<void(GDALDataset&)>& aWork);
};

}  // namespace drovelin
