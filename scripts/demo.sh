#!/usr/bin/env bash
# The main job: builds Drovelin, generates the demo model when it is missing, and computes the
# source-area footprint of a sensor in one of its street canyons (about a minute on two cores).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

cli=build/cli/drovelin-cli
model=demo/model/atm/DemoCanyon.ZDX
project=demo/canyon
outputs=demo/model/trajectory
if [[ ! -f "$model" ]]; then
  echo "Generating the demo model: $model"
  "$cli" make-model "$model" --preset canyon
fi
"$cli" info "$model"

# A sensor 6 to 8 m above the street between the second and third row of blocks, downwind of
# the first two; 3,000,000 particles traced back over two output intervals of 600 s.
"$cli" new "$model" -o "$project" --particles 1000000 --box 61 63 33 35 6 8
# A second demo replaces the outputs of the first.
"$cli" run "$project.tra" --overwrite

last_output=$(ls -t "$outputs"/*_packed.xml | head -n 1)
last_pair=$(ls -t "$outputs"/VirtPart_*.ZDX | head -n 1)
netcdf="${last_pair%.ZDX}.nc"
gis="$outputs/gis"
"$cli" export-gis "$last_output" "$gis" >/dev/null
echo
echo "Outputs of the run are in $(cd "$outputs" && pwd):"
echo "  footprint model data pairs VirtPart_*.ZDX/.ZDT with their NetCDF files VirtPart_*.nc,"
echo "  text outputs *_packed.xml,"
echo "  particle lists ParticleList_*.csv and the run log logFile.log."
echo "The crosswind-integrated flux footprint of the last output against the distance upwind of"
echo "the sensor, which stands 18 m from the downwind end of the grid:"
echo "  $cli profile \"$last_output\" --field flxFootprint --axis x --offset 18"
echo "or measured from the sensor along the upwind direction, with no offset to work out:"
echo "  $cli profile \"$last_output\" --field flxFootprint --from-sensor"
echo
"$cli" summary "$last_output"
echo
echo "For xarray, QGIS and other tools:"
echo "  NetCDF:     $netcdf"
echo "  GeoTIFF:    $gis/flxFootprint.tif (and one file for each other field)"
echo "  GeoPackage: $gis/source_areas.gpkg (layers source_areas and sensor)"
