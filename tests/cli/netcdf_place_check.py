"""Opens a footprint NetCDF file in GDAL, as QGIS does, and checks that it lands where the
GeoTIFF of the same field lies: same CRS, same corners and cell size, and every cell's value at
the same place.

Usage: netcdf_place_check.py FILE.nc VARIABLE FILE.tif
"""
import math
import sys

from osgeo import gdal, osr

gdal.UseExceptions()


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def epsg_of(dataset):
    reference = osr.SpatialReference(wkt=dataset.GetProjection())
    reference.AutoIdentifyEPSG()
    return reference.GetAuthorityCode(None)


def corners(dataset):
    transform = dataset.GetGeoTransform()
    return sorted(gdal.ApplyGeoTransform(transform, column, row)
                  for column in (0, dataset.RasterXSize) for row in (0, dataset.RasterYSize))


def cell_sizes(dataset):
    t = dataset.GetGeoTransform()
    return math.hypot(t[1], t[4]), math.hypot(t[2], t[5])


def main(nc_path, variable, tif_path):
    netcdf = gdal.Open(f"NETCDF:{nc_path}:{variable}")
    tiff = gdal.Open(tif_path)
    check(epsg_of(netcdf) == epsg_of(tiff), f"CRS {epsg_of(netcdf)} and {epsg_of(tiff)}")
    for a, b in zip(corners(netcdf), corners(tiff)):
        check(math.isclose(a[0], b[0], abs_tol=1e-3) and math.isclose(a[1], b[1], abs_tol=1e-3),
              f"corners {corners(netcdf)} and {corners(tiff)}")
    check(all(math.isclose(a, b) for a, b in zip(cell_sizes(netcdf), cell_sizes(tiff))),
          f"cell sizes {cell_sizes(netcdf)} and {cell_sizes(tiff)}")
    values = netcdf.GetRasterBand(1).ReadAsArray()
    expected = tiff.GetRasterBand(1).ReadAsArray()
    to_tiff = gdal.InvGeoTransform(tiff.GetGeoTransform())
    for row in range(netcdf.RasterYSize):
        for column in range(netcdf.RasterXSize):
            x, y = gdal.ApplyGeoTransform(netcdf.GetGeoTransform(), column + 0.5, row + 0.5)
            tiff_column, tiff_row = (int(math.floor(v)) for v in gdal.ApplyGeoTransform(to_tiff, x, y))
            check(math.isclose(values[row, column], expected[tiff_row, tiff_column],
                               rel_tol=1e-6, abs_tol=1e-12),
                  f"cell {column}, {row} holds {values[row, column]} at {x}, {y}, "
                  f"the GeoTIFF {expected[tiff_row, tiff_column]}")
    print("ok")


if __name__ == "__main__":
    main(*sys.argv[1:4])
