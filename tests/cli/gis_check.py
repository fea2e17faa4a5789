"""Reads the GeoTIFF and GeoPackage files of export-gis back with GDAL's Python bindings.

Usage: gis_check.py DIR EXPECTED_JSON
EXPECTED_JSON holds "rasters" (file names), "size" [columns, rows], "geotransform" (six
numbers), "epsg" (a code, or null for no CRS) and "polygons" (level -> polygon count).
"""
import json
import math
import os
import sys

from osgeo import gdal, ogr, osr

gdal.UseExceptions()


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def epsg_of(wkt):
    if not wkt:
        return None
    reference = osr.SpatialReference(wkt=wkt)
    reference.AutoIdentifyEPSG()
    code = reference.GetAuthorityCode(None)
    return int(code) if code else None


def main(folder, expected):
    for name in expected["rasters"]:
        info = gdal.Info(os.path.join(folder, name), format="json")
        check(info["size"] == expected["size"], f"{name}: size {info['size']}")
        transform = info["geoTransform"]
        check(all(math.isclose(a, b, abs_tol=1e-6)
                  for a, b in zip(transform, expected["geotransform"])),
              f"{name}: geotransform {transform}")
        wkt = info.get("coordinateSystem", {}).get("wkt", "")
        check(epsg_of(wkt) == expected["epsg"], f"{name}: CRS {wkt[:80]}")
        georeference = info["metadata"][""]["GEOREFERENCE"]
        check((expected["epsg"] is None) == ("not georeferenced" in georeference), georeference)

    package = ogr.Open(os.path.join(folder, "source_areas.gpkg"))
    areas = package.GetLayerByName("source_areas")
    check(epsg_of(areas.GetSpatialRef().ExportToWkt() if areas.GetSpatialRef() else "")
          == expected["epsg"], "layer CRS")
    counts = {}
    for feature in areas:
        geometry = feature.GetGeometryRef()
        check(geometry.GetGeometryType() == ogr.wkbPolygon, "a feature that is no polygon")
        check(geometry.IsValid(), f"invalid polygon {geometry.ExportToWkt()}")
        level = str(feature.GetField("level"))
        counts[level] = counts.get(level, 0) + 1
    check(counts == expected["polygons"], f"polygons per level {counts}")
    sensor = package.GetLayerByName("sensor")
    check(sensor.GetFeatureCount() == 1, "one sensor point")
    print("ok")


if __name__ == "__main__":
    main(sys.argv[1], json.loads(sys.argv[2]))
