/*
 * Tests the signal chain on its own. They check how construction wires and configures the parts.
 * They check that each process operation gives exactly what a hand-built module plus limiters
 * gives. They also check that empty or negative-length blocks leave all state alone and that reset
 * and setSampleRate reach every part. The rest covers recovery from non-finite input and from
 * filter overflow, and the absence of denormals after long silence. Helpers build sine blocks
 * whose phase continues from block to block and apply one shared modulated setup to each chain.
 */
#include "dsp/QuillfenDSPChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using Limiter = QuillfenDSPChain::Limiter;

namespace
{
// The offset continues the sine's phase, so consecutive blocks form one unbroken tone at 44100 Hz.
std::vector<float> tone (int numSamples, double frequency, double amplitude, int offset = 0)
{
    std::vector<float> v ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        v[(size_t) i] = (float) (amplitude * std::sin (2.0 * 3.141592653589793 * frequency * (i + offset) / 44100.0));
    return v;
}

// Modulated settings, so that the envelope, the LFO and both limiters matter.
void configure (QuillfenDSPChain& chain, bool freqMode)
{
    // Output gain 2 and envelope amount 2 push the signal hard enough for the limiters to act.
    chain.filterModule.setModMode (freqMode);
    chain.filterModule.setOutputGain (2.0);
    chain.modulator->setEnvAmount (2.0);
    chain.modulator->lfo.setEnabled (true);
    chain.modulator->lfo.setDepth (1.0);
    chain.modulator->lfo.setFrequency (5.0);
}

// Used to show that no NaN or infinity ever escapes the chain.
bool allFinite (const std::vector<float>& v)
{
    for (float x : v)
        if (! std::isfinite (x))
            return false;
    return true;
}

// The chain's parts assembled by hand, to check the process operations.
struct Reference
{
    // Repeats configure's settings and the limiter settings the chain is checked for below, so any
    // difference in output comes from how the chain wires its parts.
    Reference (bool freqMode)
    {
        module.setModulationSource (modulator);
        module.setModMode (freqMode);
        module.setOutputGain (2.0);
        modulator->setEnvAmount (2.0);
        modulator->lfo.setEnabled (true);
        modulator->lfo.setDepth (1.0);
        modulator->lfo.setFrequency (5.0);
        for (auto* l : { &left, &right })
        {
            l->setAttack (2.0);
            l->setRelease (100.0);
            l->setRatio (8.0);
            l->setKnee (6.0);
        }
    }

    CLCore::Quillfen::QuillfenFilterModule<float> module;
    // The module reads its modulation from this object, just as the chain's filter module reads
    // from the chain's modulator.
    std::shared_ptr<QuillfenModulator> modulator = std::make_shared<QuillfenModulator>();
    Limiter left, right;
};
} // namespace

TEST (DSPChain, ConstructionSharesTheModulatorAndConfiguresTheLimiters)
{
    QuillfenDSPChain chain;
    ASSERT_NE (chain.modulator, nullptr);
    EXPECT_EQ (chain.filterModule.getModulationSource().get(), chain.modulator.get());
    // A count of 2 means exactly the chain and its filter module hold the modulator, with no
    // hidden copy.
    EXPECT_EQ (chain.modulator.use_count(), 2);

    for (const Limiter* l : { &chain.limiterLeft, &chain.limiterRight })
    {
        EXPECT_EQ (l->getDirection(), Limiter::Direction::DOWNWARD);
        EXPECT_EQ (l->getAttack(), 2.0);
        EXPECT_EQ (l->getRelease(), 100.0);
        EXPECT_EQ (l->getThreshold(), 0.0);
        EXPECT_EQ (l->getRatio(), 8.0);
        EXPECT_EQ (l->getKnee(), 6.0);
        // Raised to the number of samples in 2 ms at 44100 Hz (88.2), this coefficient gives about
        // 0.01. The release coefficient does the same over 100 ms (4410 samples).
        EXPECT_NEAR (l->getAttackCoef(), 0.9491268579601786, 1e-15);
        EXPECT_NEAR (l->getReleaseCoef(), 0.9989562887678463, 1e-15);
    }

    // The module draws from the chain's modulator: its envelope hears the input.
    chain.modulator->setEnvAmount (1.0);
    auto block = tone (512, 440.0, 0.5);
    chain.process1in1out (block.data(), (int) block.size());
    EXPECT_GT (chain.modulator->envelope.getState(), 0.0);
    // Exact equality: with envelope amount 1, the modulator output is half the LFO output plus the
    // envelope output.
    EXPECT_EQ (chain.modulator->getLastOutput(),
               0.5 * chain.modulator->lfo.getLastOutput() + chain.modulator->envelope.getLastOutput());
}

TEST (DSPChain, ProcessOperationsRunModuleThenLimiters)
{
    for (bool freqMode : { true, false })
    {
        // Mono and mono-to-stereo: module, then the left limiter; right copies left.
        for (bool toStereo : { false, true })
        {
            QuillfenDSPChain chain;
            configure (chain, freqMode);
            Reference ref (freqMode);

            // Twenty consecutive blocks, so that filter, modulator and limiter state carried from
            // block to block must match as well as the first block.
            for (int b = 0; b < 20; ++b)
            {
                auto in = tone (512, 220.0, 1.5, b * 512);
                auto expected = in;
                ref.module.process1in1out (expected.data(), expected.size());
                ref.left.process1in1out (expected.data(), expected.size());

                auto left = in;
                // Filled with a value the chain never produces, so the equality check below proves
                // the right channel was overwritten with the left.
                std::vector<float> right (in.size(), 123.0f);
                if (toStereo)
                    chain.process1in2out (left.data(), right.data(), (int) left.size());
                else
                    chain.process1in1out (left.data(), (int) left.size());

                ASSERT_EQ (left, expected) << "block " << b << " freq " << freqMode;
                if (toStereo)
                {
                    ASSERT_EQ (right, left);
                }
            }
            // In the mono routes the right limiter never runs, so its gain reduction stays at its
            // starting value.
            EXPECT_EQ (chain.limiterRight.getGainReduction(), 0.0f); // unused without a right input
        }

        // Stereo: module on both channels, then each limiter on its own channel.
        QuillfenDSPChain chain;
        configure (chain, freqMode);
        Reference ref (freqMode);
        for (int b = 0; b < 20; ++b)
        {
            auto inL = tone (512, 220.0, 1.5, b * 512);
            auto inR = tone (512, 330.0, 0.25, b * 512);
            auto expL = inL, expR = inR;
            // In stereo the module processes both channels together before each limiter takes its
            // own channel.
            ref.module.process2in2out (expL.data(), expR.data(), expL.size());
            ref.left.process1in1out (expL.data(), expL.size());
            ref.right.process1in1out (expR.data(), expR.size());

            chain.process2in2out (inL.data(), inR.data(), (int) inL.size());
            ASSERT_EQ (inL, expL) << "block " << b << " freq " << freqMode;
            ASSERT_EQ (inR, expR) << "block " << b << " freq " << freqMode;
        }
        // Unlinked limiters: the quiet right channel is reduced far less.
        EXPECT_GT (chain.limiterLeft.getGainReduction(), chain.limiterRight.getGainReduction());
    }
}

TEST (DSPChain, EmptyBlockChangesNothing)
{
    QuillfenDSPChain chain, untouched;
    configure (chain, true);
    configure (untouched, true);

    auto warmL = tone (300, 440.0, 1.2), warmR = warmL;
    auto warmL2 = warmL, warmR2 = warmR;
    chain.process2in2out (warmL.data(), warmR.data(), 300);
    untouched.process2in2out (warmL2.data(), warmR2.data(), 300);

    float l[4] = { 0.1f, 0.2f, 0.3f, 0.4f }, r[4] = { -0.1f, -0.2f, -0.3f, -0.4f };
    const double lastOutput = chain.modulator->getLastOutput();
    // Lengths of zero and below must return at once, without touching samples or modulator state.
    for (int n : { 0, -5 })
    {
        chain.process1in1out (l, n);
        chain.process1in2out (l, r, n);
        chain.process2in2out (l, r, n);
    }
    EXPECT_EQ (l[0], 0.1f);
    EXPECT_EQ (r[3], -0.4f);
    EXPECT_EQ (chain.modulator->getLastOutput(), lastOutput);

    // The chain that received the empty calls must still match the untouched one sample for
    // sample, which shows those calls left no state behind.
    auto a = tone (512, 440.0, 1.2), b = a, c = a, d = a;
    chain.process2in2out (a.data(), b.data(), 512);
    untouched.process2in2out (c.data(), d.data(), 512);
    EXPECT_EQ (a, c);
    EXPECT_EQ (b, d);
}

TEST (DSPChain, ResetAndSampleRateReachEveryPart)
{
    for (double fs : { 44100.0, 48000.0 }) // limiters start over whether the rate changed or not
    {
        QuillfenDSPChain chain;
        configure (chain, true);
        auto l = tone (4096, 440.0, 2.0), r = l;
        chain.process2in2out (l.data(), r.data(), (int) l.size());
        ASSERT_GT (chain.limiterLeft.getGainReduction(), 0.0f);
        // Cleared by hand so the check below proves that the reset sets the flag again.
        chain.modulator->lfo.needsSeekOffsetCalc = false;

        chain.reset();
        chain.setSampleRate (fs);

        EXPECT_EQ (chain.filterModule.getSampleRate(), fs);
        EXPECT_EQ (chain.modulator->lfo.getSampleRate(), fs);
        EXPECT_EQ (chain.modulator->envelope.getSampleRate(), fs);
        EXPECT_EQ (chain.modulator->getLastOutput(), 0.0);
        EXPECT_EQ (chain.modulator->envelope.getState(), 0.0);
        EXPECT_TRUE (chain.modulator->lfo.needsSeekOffsetCalc);
        // Integrator states of a vowel band and an air band must be zero after the reset.
        EXPECT_EQ (chain.filterModule.getVowel1Left().getFilter (0).getS1(), 0.0f);
        EXPECT_EQ (chain.filterModule.getAirRight().getFilter (1).getS2(), 0.0f);

        for (const Limiter* lim : { &chain.limiterLeft, &chain.limiterRight })
        {
            EXPECT_EQ (lim->getGainReduction(), 0.0f);
            EXPECT_EQ (lim->getSampleRate(), fs);
            EXPECT_EQ (lim->getThreshold(), 0.0);
            EXPECT_EQ (lim->getRatio(), 8.0);
            EXPECT_EQ (lim->getKnee(), 6.0);
            // Shows the attack coefficient is recomputed for the new rate: it decays to 1% over 2
            // ms, which is fs * 0.002 samples.
            EXPECT_NEAR (std::pow (lim->getAttackCoef(), fs * 0.002), 0.01, 1e-12);
        }

        // Identical channels from reset give identical outputs.
        auto a = tone (2048, 500.0, 0.9), b = a;
        chain.process2in2out (a.data(), b.data(), (int) a.size());
        EXPECT_EQ (a, b);
    }
}

// A NaN or infinite host sample is heard as silence: the chain carries on as
// if that sample had been 0, in every process operation and both modes.
TEST (DSPChain, NonFiniteInputIsTreatedAsSilence)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    for (bool freqMode : { true, false })
        for (float b : bad)
            for (int op = 0; op < 3; ++op)
            {
                QuillfenDSPChain hit, clean;
                configure (hit, freqMode);
                configure (clean, freqMode);

                for (int block = 0; block < 40; ++block)
                {
                    auto l = tone (256, 300.0, 0.8, block * 256), r = tone (256, 450.0, 0.6, block * 256);
                    auto cl = l, cr = r;
                    // Blocks 5 to 9 carry the bad value. Even blocks have it in every sample; odd
                    // blocks have it in every seventh sample, starting at 0. The reference copies
                    // get 0 at those same places.
                    if (block >= 5 && block < 10) // a run of bad blocks, some samples, some whole blocks
                        for (size_t i = 0; i < l.size(); i += (block % 2 == 0 ? 1 : 7))
                        {
                            l[i] = b;
                            r[i] = b;
                            cl[i] = 0.0f;
                            cr[i] = 0.0f;
                        }

                    if (op == 0)
                    {
                        hit.process1in1out (l.data(), 256);
                        clean.process1in1out (cl.data(), 256);
                    }
                    else if (op == 1)
                    {
                        hit.process1in2out (l.data(), r.data(), 256);
                        clean.process1in2out (cl.data(), cr.data(), 256);
                    }
                    else
                    {
                        hit.process2in2out (l.data(), r.data(), 256);
                        clean.process2in2out (cl.data(), cr.data(), 256);
                    }
                    ASSERT_TRUE (allFinite (l)) << "block " << block << " op " << op;
                    // Exact equality with the zeroed reference proves that a bad sample has the
                    // same effect on all later state as silence.
                    ASSERT_EQ (l, cl) << "block " << block << " op " << op;
                    if (op > 0)
                    {
                        ASSERT_EQ (r, cr) << "block " << block << " op " << op;
                    }
                }
                EXPECT_TRUE (std::isfinite (hit.limiterLeft.getGainReduction()));
                EXPECT_TRUE (std::isfinite (hit.modulator->getLastOutput()));
            }
}

// Finite input so large that the resonant filters leave the float range:
// the module starts over from silence instead of staying broken.
TEST (DSPChain, OverflowingFiltersRecoverWithinABlock)
{
    for (bool freqMode : { true, false })
    {
        QuillfenDSPChain chain;
        configure (chain, freqMode);
        for (int block = 0; block < 30; ++block)
        {
            // Ten blocks close to the float maximum drive the resonant filters past the float
            // range, then twenty quiet blocks follow.
            auto l = tone (512, 800.0, block < 10 ? 3.0e38 : 0.5, block * 512);
            auto r = l;
            chain.process2in2out (l.data(), r.data(), 512);
            ASSERT_TRUE (allFinite (l) && allFinite (r)) << "block " << block;
            if (block == 29)
            {
                float peak = 0.0f;
                for (float x : l)
                    peak = std::max (peak, std::abs (x));
                // Checks that the quiet tone is heard again after the overload, rather than only
                // that the output is finite.
                EXPECT_GT (peak, 0.01f); // sound again, not stuck at silence
            }
        }
    }
}

TEST (DSPChain, LongSilenceAfterABurstHoldsNoDenormals)
{
    QuillfenDSPChain chain;
    configure (chain, true);
    auto l = tone (8192, 700.0, 1.0), r = l;
    chain.process2in2out (l.data(), r.data(), 8192);

#if defined(QUILLFEN_HAS_MXCSR)
    // The MXCSR check runs only where the build defines QUILLFEN_HAS_MXCSR.
    const unsigned int csrBefore = _mm_getcsr();
#endif
    std::vector<float> sl (512), sr (512);
    // 44100 * 30 / 512 gives 2583 whole blocks, just under 30 s at 44100 Hz.
    for (int block = 0; block < 44100 * 30 / 512; ++block) // 30 s of silence
    {
        std::fill (sl.begin(), sl.end(), 0.0f);
        std::fill (sr.begin(), sr.end(), 0.0f);
        chain.process2in2out (sl.data(), sr.data(), 512);
    }
#if defined(QUILLFEN_HAS_MXCSR)
    EXPECT_EQ (_mm_getcsr(), csrBefore); // the caller's floating-point mode is restored
#endif

    // Zero counts as valid here; only subnormal values fail.
    const auto normalOrZero = [] (auto x) { return std::fpclassify (x) != FP_SUBNORMAL; };
    for (float x : sl)
        EXPECT_TRUE (normalOrZero (x)) << x;
    // Checks the stored state of the filters, limiter and envelope as well as the output, since a
    // state can hold a denormal even while the output is zero.
    const auto& band = chain.filterModule.getVowel1Left().getFilter (0);
    EXPECT_TRUE (normalOrZero (band.getS1()) && normalOrZero (band.getS2()));
    EXPECT_TRUE (normalOrZero (chain.limiterLeft.getGainReduction()));
    EXPECT_TRUE (normalOrZero (chain.modulator->envelope.getState()));
}
