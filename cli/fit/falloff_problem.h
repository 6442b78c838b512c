// The fall-off fit as a least-squares problem: residuals between the
// model's superposed fall-off and the measured one, and their Jacobian.
//
// Objective: the sum over the measured points of (dp_model - dp_data)^2,
// dp the pressure change since shut-in in psi (fit/evaluator.h), plus,
// with a derivative weight w > 0, w times the sum of the squared
// differences of their Bourdet derivatives. A run that fails gives large
// residuals, so that the solver steps back.
//
// The Jacobian is by differences, one full model run per point, the runs
// spread over threads, one model object per thread. The closure time acts
// on the model's curve only at the model's steps: its column is a secant
// across two steps, and the other columns are taken with the closure held
// on the model's steps (see jacobian() in the source).
//
// Both cores busy: while the solver is searching (speculation on), the
// residuals at a trial point are run together with the first forward-
// difference run of the Jacobian at that point, which the solver asks for
// next whenever it takes the step (a step it rejects wastes that run); the
// Jacobian's other runs go in parallel when it is asked for. Which runs are
// made depends on the points alone, not on the threads, so the fit's every
// number is the same with one thread or several.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "fit/evaluator.h"
#include "fit/least_squares.h"
#include "fit/setup.h"

namespace quenlor {

class FallOffProblem final : public LeastSquaresProblem {
public:
    explicit FallOffProblem(const FitSetup& setup);

    int parameterCount() const override { return static_cast<int>(setup_.parameters.size()); }
    int residualCount() const override;
    const std::vector<FitTransform>& transforms() const override { return transforms_; }
    const std::string& parameterName(int j) const override { return setup_.parameters[j].name; }
    std::vector<double> residuals(const std::vector<double>& y) override;
    std::vector<double> jacobian(const std::vector<double>& y, const std::vector<double>& base, bool central) override;
    int evaluations() const override { return runs_.load(); }

    int threads() const { return threads_; }
    // Whether residuals() runs the forward Jacobian's points with them.
    void setSpeculation(bool enabled) { speculate_ = enabled; }
    int pointCount() const { return static_cast<int>(setup_.shutInHours.size()); }
    // The start values in y.
    std::vector<double> startY() const;
    // Every input, the fitted ones at y.
    ModelInputs inputsAt(const std::vector<double>& y) const;
    // The closure's stair at y, from the controls' layout (no run).
    ClosureStair closureStairAt(const std::vector<double>& y) const;
    // One model run at y on the calling thread, with the derivative when asked.
    ModelFallOff evaluate(const std::vector<double>& y, bool derivative);
    // The measured data's derivative, when the objective holds one.
    const std::vector<double>& dataDerivative() const { return dataDerivative_; }

private:
    struct JacobianPlan;
    ModelFallOff run(const ModelInputs& inputs, int worker, bool derivative);
    std::vector<double> residualsOf(const ModelFallOff& m) const;
    std::vector<std::vector<double>> residualsAt(const std::vector<ModelInputs>& points);
    double step(int j, double y) const;
    double closureTimeScale(const ModelInputs& in) const;
    JacobianPlan planJacobian(const std::vector<double>& y, bool central) const;
    std::vector<double> closureDerivative(const JacobianPlan& plan, const std::vector<std::vector<double>>& r,
                                          const std::vector<double>& base) const;
    std::vector<double> assembleJacobian(const JacobianPlan& plan, const std::vector<std::vector<double>>& r,
                                         const std::vector<double>& base) const;

    const FitSetup& setup_;
    RunControls controls_;  // the setup's, with the data directory's control file when not planned
    std::vector<FitTransform> transforms_;
    std::vector<std::unique_ptr<FallOffEvaluator>> evaluators_;  // one per thread
    std::vector<double> dataDerivative_;
    double failedResidual_ = 1e6;
    int threads_ = 1;
    std::atomic<int> runs_{0};
    // The last residuals() call: where, its residuals, and (speculation
    // on) the residuals at its forward Jacobian's points.
    std::vector<double> lastY_, lastResiduals_;
    bool speculate_ = false;
    bool speculated_ = false;
    std::vector<std::vector<double>> speculative_;
};

}  // namespace quenlor
