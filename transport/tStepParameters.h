#pragma once

namespace drovelin {

// The constants of the Lagrangian stochastic step, with the values a run uses. The step is a
// function of these, the resolved fields, the grid geometry and one particle.
struct tStepParameters {
  // Lagrangian structure-function constant, in the time scale and the Langevin equation.
  double C0 = 3.0;
  // Roughness length of the logarithmic wind profile in the lower half of the lowest layer (m).
  double roughnessLength = 0.01;
  // A regular sub-step is this fraction of the Lagrangian time scale (the specified estimator's;
  // the reflecting one takes the fraction its run chooses).
  double timeStepFraction = 0.025;
  // The shortest regular sub-step (s); only a call's last sub-step may be shorter.
  double minimumSubStep = 0.0002;
  // A sub-step is at most this many times the previous one.
  double growthLimit = 2.0;
  // Factor on the subgrid velocity drawn at a particle's first sub-step.
  double startPerturbation = 0.1;
  // Deviates must lie strictly within this many standard deviations; a triple that does not is
  // drawn again.
  double deviateBound = 5.0;
  // The magnitude (m/s) the total vertical velocity must exceed to be recorded at the detector
  // and for a particle to reach its target.
  double verticalVelocityThreshold = 0.001;
  // Distance (m) used for a cell whose mid-point the particle sits on exactly.
  double distanceFloor = 1e-5;
  // A call ends once no more than this remains of its time (s).
  double endTolerance = 1e-8;
  // Keeps divisions by energies and dissipation rates finite.
  double regulariser = 1e-20;
  // Height (m) at which a particle that went below the ground is put back.
  double minHeight = 0.0001;
};

}  // namespace drovelin
