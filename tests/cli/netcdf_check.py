"""Reads a footprint NetCDF file the way footprint users do, with xarray, and checks it against
the text output of the same interval.

Usage: netcdf_check.py FILE.nc TEXT_OUTPUT.xml EXPECTED_JSON
EXPECTED_JSON holds "sizes" ({"x": .., "y": .., "z": ..}), "x", "y", "z" (cell centres),
"cell_area" (m², all cells alike), "attributes" (global attributes and their values), "epsg"
(an EPSG code, or null for a model without a georeference) and "time" and "time_bounds" (ISO
8601, the sensor's time and the interval traced).
"""
import json
import math
import sys
import xml.etree.ElementTree as ElementTree

import numpy
import xarray


def text_output_total(path, field):
    root = ElementTree.parse(path).getroot()
    element = root.find("data_2d").find(field)
    return sum(float(data.text) for data in element.findall("data"))


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def main(nc_path, text_path, expected):
    dataset = xarray.open_dataset(nc_path)
    check(dict(dataset.sizes) | expected["sizes"] == dict(dataset.sizes),
          f"dimensions {dict(dataset.sizes)}")
    for axis in ("x", "y", "z"):
        check(numpy.allclose(dataset[axis].values, expected[axis]),
              f"{axis} is {dataset[axis].values}")
        check(dataset[axis].attrs["units"] == "m", f"{axis} units")
    units = {"flux_footprint": "1", "flux_footprint_density": "m-2",
             "concentration_footprint": "s m-1", "concentration_footprint_density": "s m-3",
             "source_location": "1", "flux_footprint_3d": "1"}
    for name, unit in units.items():
        check(dataset[name].attrs["units"] == unit, f"{name} units {dataset[name].attrs}")
    # Long names serve as a plot's axis labels; the grid mapping is no quantity to plot.
    for name, variable in dataset.variables.items():
        if name == "crs":
            continue
        label = variable.attrs.get("long_name", "")
        check(0 < len(label) <= 50, f"{name} has the long_name '{label}'")
    check(dataset["z"].attrs["standard_name"] == "height", "z standard_name")

    time = dataset["time"]
    check(time.dtype.kind == "M", f"time is not decoded: {time.dtype}")
    check(time.values == numpy.datetime64(expected["time"]), f"time {time.values}")
    bounds = dataset[time.attrs["bounds"]].values
    check(list(bounds) == [numpy.datetime64(t) for t in expected["time_bounds"]],
          f"time bounds {bounds}")
    check("time" in dataset["flux_footprint"].coords, "flux_footprint without its time")
    for name in ("history", "references", "source"):
        check(dataset.attrs.get(name), f"no {name} attribute")
    check(dataset["flux_footprint"].dims == ("y", "x"), "flux_footprint dims")
    check(dataset["flux_footprint_3d"].dims == ("z", "y", "x"), "flux_footprint_3d dims")

    flux = float(dataset["flux_footprint"].sum())
    text = text_output_total(text_path, "flxFootprint")
    check(math.isclose(flux, text, rel_tol=1e-6, abs_tol=1e-12),
          f"flux footprint sums to {flux}, the text output to {text}")
    density = float(dataset["flux_footprint_density"].sum())
    check(math.isclose(density * expected["cell_area"], text, rel_tol=1e-6, abs_tol=1e-12),
          f"flux footprint density sums to {density}")
    for name, variable in dataset.variables.items():
        if variable.dtype.kind == "f":
            check(not numpy.isnan(variable.values).any(), f"{name} holds NaN")

    for name, value in expected["attributes"].items():
        check(dataset.attrs.get(name) == value, f"attribute {name} is {dataset.attrs.get(name)}")
    check(dataset.attrs["Conventions"] == "CF-1.8", "Conventions")
    if expected["epsg"] is None:
        check("crs" not in dataset.variables, "a crs without a georeference")
        check("not georeferenced" in dataset.attrs["georeference"], dataset.attrs["georeference"])
    else:
        crs = dataset["crs"].attrs
        check(crs["epsg_code"] == f"EPSG:{expected['epsg']}", f"crs {crs['epsg_code']}")
        check(crs["grid_mapping_name"] == "transverse_mercator", "grid mapping")
        check(dataset["flux_footprint"].attrs["grid_mapping"] == "crs", "grid_mapping attribute")
        easting = dataset["easting"].values
        northing = dataset["northing"].values
        check(numpy.allclose([easting[0, 0], northing[0, 0]], expected["first_centre"]),
              f"first cell centre at {easting[0, 0]}, {northing[0, 0]}")
        check(-90 <= float(dataset["latitude"].min()) <= 90, "latitude")
    print("ok")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], json.loads(sys.argv[3]))
