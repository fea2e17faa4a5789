#!/usr/bin/env bash
# Installs the Debian packages Drovelin builds with. Quiet and quick when they are all present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libomp-dev libfmt-dev libpugixml-dev libcli11-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # Fuzzing the file readers: clang with libFuzzer and the sanitizer runtimes, and the
  # symbolizer that turns sanitizer reports into file and line.
  clang libclang-rt-14-dev llvm
  # The desktop application; Qt Charts' CMake package needs the OpenGL one. Liberation fonts give
  # the windows and charts the same look everywhere; the smoke test runs the program on Xvfb.
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev fonts-liberation xvfb xauth x11-utils python3
  # Footprints as NetCDF (netCDF C library) and as GeoTIFF and GeoPackage (GDAL); the results
  # window saves charts as SVG. The tests read the files back with xarray and GDAL's Python
  # bindings, the clients footprint users work with.
  libnetcdf-dev libproj-dev libgdal-dev gdal-bin qt6-svg-dev python3-xarray python3-netcdf4 python3-gdal
  # drovelin-mpi: runs and batches over the ranks of an MPI job; its tests start it with mpirun.
  libopenmpi-dev openmpi-bin
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing Debian packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
