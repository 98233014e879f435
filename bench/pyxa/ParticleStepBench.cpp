// One frame of playback of a particle effect (4 sub-steps of 10 ms and the particles read at the
// frame's time) with 1,000, 10,000 and 100,000 live particles, beside a bare loop moving as many
// plain particles through as many sub-steps; then the same with a turbulence force and an
// infinite layer-plane deflector acting on every particle. Prints the growth; the cost should
// grow with the particles, no faster.
#include "support/GrowthTable.h"

#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/sim/ParticleSimulation.h"

#include <vector>

using namespace kesp::pyxa;

namespace {

const qvtl::QvID& FloorLayer()
{
    static const qvtl::QvID id = qvtl::QvID::Generate();
    return id;
}

bool Floor(const qvtl::QvID&, double, LayerPlane& plane)
{
    plane = LayerPlane{{0, -200, 0}, {100, 0, 0}, {0, 0, -100}};
    return true;
}

std::shared_ptr<Particle3DEffect> EffectWithLiveParticles(int live, bool fields = false)
{
    auto effect = Particle3DEffect::Create();
    auto emitter = RootEmitterSystem::Create(L"Emitter");
    emitter->SetShape(EmitterShapeSphere);
    auto system = ParticleSystem::Create(L"System");
    system->Properties()->SetStaticValue("life", 2.0f);
    system->Properties()->SetStaticValue("particlesPerSecond", float(live) / 2.0f);
    system->Properties()->SetStaticValue("speedVariation", 20.0f);
    emitter->ParticleSystems().PushBack(system);
    effect->RootEmitterSystems().PushBack(emitter);
    if (fields) {
        effect->Forces().PushBack(Force::Create(ForceShapeGlobal, ForceTurbulence));
        auto deflector = Deflector::Create(DeflectorShapeLayer);
        deflector->Shape()->Properties()->SetStaticValue("layerID", FloorLayer());
        deflector->Shape()->Properties()->SetStaticValue("infinite", true);
        effect->Deflectors().PushBack(deflector);
    }
    return effect;
}

struct Plain {
    float p[3], v[3], age;
};

} // namespace

namespace {

void Measure(bool fields)
{
    constexpr double kFrameMs = 40.0;
    const auto rows = zdbench::MeasureSizes({1000, 10000, 100000}, [&](zdbench::GrowthRow& row) {
        auto effect = EffectWithLiveParticles(row.size, fields);
        ParticleSimulation simulation;
        double time = 3000.0;
        simulation.FrameAt(*effect, time, Floor); // the particles reach their steady count
        row.measured = zdbench::MedianMs(9, [&] {
            time += kFrameMs;
            simulation.FrameAt(*effect, time, Floor);
        });
        std::vector<Plain> plain(std::size_t(row.size), Plain{{0, 0, 0}, {1, 2, 3}, 0});
        row.bare = zdbench::MedianMs(9, [&] {
            for (int step = 0; step < 4; ++step)
                for (auto& q : plain) {
                    for (int i = 0; i < 3; ++i)
                        q.p[i] += q.v[i] * 0.01f;
                    q.age += 0.01f;
                }
            // Read out as the simulation's frame is.
            std::vector<Plain> out(plain);
            (void)out;
        });
    });
    zdbench::PrintGrowth(fields ? "The same with a turbulence force and a layer-plane deflector"
                                : "A particle effect stepped one frame, by live particles",
                         rows, 0.0);
}

} // namespace

int main()
{
    Measure(false);
    Measure(true);
    return 0;
}
