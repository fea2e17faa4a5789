#pragma once

#include <string>
#include <vector>

// The sixteen variables of a footprint values file, in file order, with their units as the
// header names them.
inline const std::vector<std::string> kFootprintVariableNames = {
    "Objects ( )",
    "Flow u (m/s)",
    "Flow v (m/s)",
    "Flow w (m/s)",
    "Wind Speed (m/s)",
    "Vapor Flux (g/kg*m/s)",
    "CO2 Flux (not yet avail) (ug/s)",
    "Current position of Particles in model( )",
    "Source location of Particles Vertical Sum ( )",
    "Source location of Particles 3d ( )",
    "Concentration footprint Vertical Sum ( )",
    "Concentration footprint 3d ( )",
    "wDet/wTakeOff Vertical Avg. ( )",
    "wDet/wTakeOff footprint 3d ( )",
    "Flux footprint Vertical Sum ( )",
    "Flux footprint 3d ( )",
};
