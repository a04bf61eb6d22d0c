/*
 * Runs a WaveNet over blocks of audio, with weights the constructor reads in the capture's order.
 * In processBlock a layer hands its residual to the next layer and adds its activated output to a
 * head sum; one array's head output starts the next array's head sum. Past input lives in
 * HistoryRows, which each block makes room in first and advances last. Scratch buffers and the
 * source list are shared by all layers, so their contents hold only for the step at hand. allocate
 * must run before processBlock, with a block size no later block exceeds.
 */
#include "neural/WaveNetNetwork.h"

#include <algorithm>

namespace vrig
{
namespace
{
// Reads the capture's weights in file order.
struct WeightReader
{
    const std::vector<float>& weights;
    size_t next = 0;
    // Past the end it yields zeros, so a weight list that is too short gives zero weights instead
    // of an out-of-bounds read.
    float take() noexcept { return next < weights.size() ? weights[next++] : 0.0f; }
};

// A grouped convolution, stored group by group, output by output, input by
// input, tap by tap, then the bias.
template <typename Dense>
Dense readDense (WeightReader& reader, int inputs, int outputs, int taps, int groups, bool bias)
{
    Dense d;
    d.inputs = taps * inputs;
    d.rows = outputs;
    // Everything starts at zero because weights across groups are not in the file: 4 inputs, 4
    // outputs and 2 groups read 8 values per tap and leave the other 8 at zero.
    d.weights.assign ((size_t) d.inputs * (size_t) outputs, 0.0f);
    const int outPerGroup = outputs / groups, inPerGroup = inputs / groups;
    // The loops follow the file's order, the index follows the product's: all outputs of one input
    // lie side by side, and the taps are whole blocks of inputs. With 2 inputs and 3 outputs, tap
    // 1, input 0, output 2 goes to (1 * 2 + 0) * 3 + 2 = 8.
    for (int g = 0; g < groups; ++g)
        for (int o = g * outPerGroup; o < (g + 1) * outPerGroup; ++o)
            for (int i = g * inPerGroup; i < (g + 1) * inPerGroup; ++i)
                for (int t = 0; t < taps; ++t)
                    d.weights[(size_t) (t * inputs + i) * (size_t) outputs + (size_t) o] = reader.take();
    d.bias.assign (bias ? (size_t) outputs : 0, 0.0f);
    for (auto& b : d.bias)
        b = reader.take();
    return d;
}

void copyRows (RowSpan from, RowSpan to) noexcept
{
    // Both spans can be the same rows, as when a layer without a 1x1 in an input-modulated array
    // hands its input on. std::copy does not allow a target that starts inside its source range.
    if (from.data == to.data)
        return;
    for (int r = 0; r < from.rows; ++r)
        std::copy (from.row (r), from.row (r) + from.frames, to.row (r));
}

void scaleRows (RowSpan x, float gain) noexcept
{
    for (int r = 0; r < x.rows; ++r)
        for (float* v = x.row (r); v != x.row (r) + x.frames; ++v)
            *v *= gain;
}

// Row r of a causal convolution's tap t (of taps, `spacing` apart): the
// input (taps - 1 - t) spacings back.
void pointAtTaps (const float** sources, float* now, int stride, int rows, int taps, int spacing) noexcept
{
    // The oldest tap comes first, matching the order of readDense's inputs. Three taps spaced 4
    // apart start 8, 4 and 0 frames back, so the history has to hold spacing * (taps - 1) frames
    // before now.
    for (int t = 0; t < taps; ++t)
        for (int r = 0; r < rows; ++r)
            sources[t * rows + r] = now + (long) r * stride - (long) spacing * (taps - 1 - t);
}
} // namespace

WaveNetNetwork::WaveNetNetwork (const NeuralBlueprint& blueprint, const NeuralKernels& k)
    : NeuralNetwork (k, prewarmSamples (blueprint), outputCount (blueprint))
{
    // Built first, because its output count becomes conditionRows, which sizes the mix-ins and
    // films below. It is built from its own blueprint and takes nothing from the reader.
    if (! blueprint.conditionModel.empty())
    {
        conditionModel = buildNeuralNetwork (blueprint.conditionModel.front(), 1.0, k);
        conditionRows = conditionModel->getOutputs();
    }
    // From here on the order of the reads is the file's layout: moving one readDense or film call
    // shifts the weights that follow it.
    WeightReader reader { blueprint.weights };
    // An inactive film reads no weights. An active one maps the condition to dim scales, followed
    // by dim shifts if it has them: 8 rows with shift need 16 outputs.
    auto film = [&] (const FilmBlueprint& f, int dim) {
        Film m;
        m.active = f.active;
        m.shift = f.shift;
        if (f.active)
            m.conv = readDense<Dense> (reader, conditionRows, (f.shift ? 2 : 1) * dim, 1, f.groups, true);
        return m;
    };
    for (const auto& ab : blueprint.layerArrays)
    {
        LayerArray a;
        a.channels = ab.channels;
        a.bottleneck = ab.bottleneck;
        a.headInputs = ab.headInputs();
        a.headSize = ab.headSize;
        a.inputSize = ab.inputSize;
        a.headKernelSize = ab.headKernelSize;
        a.headDilation = ab.headDilation;
        a.hasLayer1x1 = ab.layer1x1;
        a.hasHead1x1 = ab.head1x1;
        // With a film before the convolution the history holds modulated frames, so the plain
        // residual needs a buffer of its own, a.x.
        a.inputModulated = ab.convPreFilm.active;
        const int c = ab.channels, b = ab.bottleneck;
        a.rechannel = readDense<Dense> (reader, ab.inputSize, c, 1, 1, false);
        for (const auto& lb : ab.layers)
        {
            Layer layer;
            layer.kernelSize = lb.kernelSize;
            layer.dilation = lb.dilation;
            layer.zRows = ab.zRows (lb);
            layer.activation = lb.activation;
            layer.secondary = lb.secondary;
            layer.gating = lb.gating;
            const int rows = layer.zRows;
            layer.conv = readDense<Dense> (reader, c, rows, lb.kernelSize, ab.inputGroups, true);
            layer.mixin = readDense<Dense> (reader, conditionRows, rows, 1, ab.mixinGroups, false);
            if (ab.layer1x1)
                layer.layer1x1 = readDense<Dense> (reader, b, c, 1, ab.layer1x1Groups, true);
            if (ab.head1x1)
                layer.head1x1 = readDense<Dense> (reader, b, ab.head1x1Outputs, 1, ab.head1x1Groups, true);
            layer.convPre = film (ab.convPreFilm, c);
            layer.convPost = film (ab.convPostFilm, rows);
            layer.mixinPre = film (ab.mixinPreFilm, conditionRows);
            layer.mixinPost = film (ab.mixinPostFilm, rows);
            layer.activationPre = film (ab.activationPreFilm, rows);
            layer.activationPost = film (ab.activationPostFilm, b);
            if (ab.layer1x1)
                layer.layer1x1Post = film (ab.layer1x1PostFilm, c);
            if (ab.head1x1)
                layer.head1x1Post = film (ab.head1x1PostFilm, ab.head1x1Outputs);
            // Without a modulation between them, the mix-in is one input
            // more of the convolution's product.
            layer.mixinFolded = ! layer.convPost.active && ! layer.mixinPost.active;
            // The mix-in's weights can simply be appended, as readDense keeps each input's outputs
            // together and both products have the same rows. It has no bias, so the convolution's
            // own still holds. The condition rows then follow all taps in the source list: 16
            // channels with kernel 3 put them from index 48 on.
            if (layer.mixinFolded)
            {
                layer.conv.weights.insert (layer.conv.weights.end(), layer.mixin.weights.begin(),
                                           layer.mixin.weights.end());
                layer.conv.inputs += conditionRows;
                layer.mixin = {};
            }
            layer.input.configure (c, lb.dilation * (lb.kernelSize - 1));
            a.layers.push_back (std::move (layer));
        }
        a.head = readDense<Dense> (reader, a.headInputs, ab.headSize, ab.headKernelSize, 1, ab.headBias);
        a.headSum.configure (a.headInputs, ab.headDilation * (ab.headKernelSize - 1));
        arrays.push_back (std::move (a));
    }
    const auto& head = blueprint.postHead;
    postHeadActivation = head.activation;
    int inputs = blueprint.layerArrays.back().headSize;
    for (size_t i = 0; i < head.kernelSizes.size(); ++i)
    {
        // The widths form a chain: the last array's head size, then channels between convolutions,
        // then outputs at the end. With a single kernel size, channels is not used.
        const int outputs = i + 1 == head.kernelSizes.size() ? head.outputs : head.channels;
        HeadConvolution h;
        h.kernelSize = head.kernelSizes[i];
        h.conv = readDense<Dense> (reader, inputs, outputs, h.kernelSize, 1, true);
        h.input.configure (inputs, h.kernelSize - 1);
        postHead.push_back (std::move (h));
        inputs = outputs;
    }
    // The file's last weight is the head scale; it wins over the config's.
    headScale = reader.take();
}

// This walk also fixes the order of the saved state: saveState and loadState agree because both go
// through it and then turn to the condition model.
template <typename Visit>
void WaveNetNetwork::forEachHistory (Visit&& visit)
{
    for (auto& a : arrays)
    {
        for (auto& layer : a.layers)
            visit (layer.input);
        visit (a.headSum);
    }
    for (auto& h : postHead)
        visit (h.input);
}

template <typename Visit>
void WaveNetNetwork::forEachHistory (Visit&& visit) const
{
    const_cast<WaveNetNetwork*> (this)->forEachHistory ([&] (const HistoryRows& h) { visit (h); });
}

void WaveNetNetwork::allocate (int maxBlock)
{
    const auto block = (size_t) maxBlock;
    if (conditionModel != nullptr)
    {
        conditionModel->allocateBuffers (maxBlock);
        condition.assign ((size_t) conditionRows * block, 0.0f);
    }
    conditionModulated.assign ((size_t) conditionRows * block, 0.0f);
    size_t most = 1, widest = 1, terms = 1;
    // Finds the longest source list a product needs, as all products share one. sources gets
    // conditionRows entries on top of that, for modulate's share at its end.
    auto fits = [&] (const Dense& d) { most = std::max (most, (size_t) std::max (d.inputs, conditionRows)); };
    for (auto& a : arrays)
    {
        fits (a.rechannel);
        fits (a.head);
        if (a.inputModulated)
            a.x.assign ((size_t) a.channels * block, 0.0f);
        a.output.assign ((size_t) a.channels * block, 0.0f);
        for (auto& layer : a.layers)
        {
            for (const auto* d : { &layer.conv, &layer.mixin, &layer.layer1x1, &layer.head1x1 })
                fits (*d);
            for (const auto* f :
                 { &layer.convPre, &layer.convPost, &layer.mixinPre, &layer.mixinPost, &layer.activationPre,
                   &layer.activationPost, &layer.layer1x1Post, &layer.head1x1Post })
                terms = std::max (terms, (size_t) f->conv.rows);
            // z, mixed, branch and before share one size, wide enough for a layer's inner rows,
            // its residual and its 1x1 head, whichever is largest in the whole network.
            widest = std::max ({ widest, (size_t) layer.zRows, (size_t) a.channels, (size_t) layer.head1x1.rows });
        }
    }
    for (auto& h : postHead)
        fits (h.conv);
    forEachHistory ([&] (HistoryRows& h) { h.allocate (maxBlock); });
    z.assign (widest * block, 0.0f);
    mixed.assign (widest * block, 0.0f);
    branch.assign (widest * block, 0.0f);
    before.assign (widest * block, 0.0f);
    filmTerms.assign (terms * block, 0.0f);
    sources.assign (most + (size_t) conditionRows, nullptr);
}

void WaveNetNetwork::clearState() noexcept
{
    forEachHistory ([] (HistoryRows& h) { h.clear(); });
    if (conditionModel != nullptr)
        conditionModel->clearState();
}

size_t WaveNetNetwork::stateSize() const noexcept
{
    size_t size = conditionModel != nullptr ? conditionModel->stateSize() : 0;
    forEachHistory ([&] (const HistoryRows& h) { size += h.stateSize(); });
    return size;
}

void WaveNetNetwork::saveState (float*& to) const noexcept
{
    forEachHistory ([&] (const HistoryRows& h) { h.save (to); });
    if (conditionModel != nullptr)
        conditionModel->saveState (to);
}

void WaveNetNetwork::loadState (const float*& from) noexcept
{
    forEachHistory ([&] (HistoryRows& h) { h.load (from); });
    if (conditionModel != nullptr)
        conditionModel->loadState (from);
}

// Callers that want the product added to rows they already have pass those as init, which may be
// the output itself; the others pass null.
void WaveNetNetwork::multiply (const Dense& d, const float* const* from, RowSpan out, const float* init, int initStride,
                               int n) noexcept
{
    MatrixJob job;
    job.weights = d.weights.data();
    job.rows = d.rows;
    job.inputs = d.inputs;
    job.frames = n;
    job.sources = from;
    job.bias = d.bias.empty() ? nullptr : d.bias.data();
    job.init = init;
    job.initStride = initStride;
    job.out = out.data;
    job.outStride = out.stride;
    kernels.multiply (job);
}

void WaveNetNetwork::modulate (const Film& film, RowSpan x, RowSpan cond, int n) noexcept
{
    // Its own share of the source list: a modulation runs between products.
    const float** from = sources.data() + (sources.size() - (size_t) conditionRows);
    for (int r = 0; r < cond.rows; ++r)
        from[r] = cond.row (r);
    // One product gives all the terms, row by row: the first x.rows rows are scales, the rows
    // behind them shifts. With 8 rows and 64 frames the shifts start at float 512.
    multiply (film.conv, from, { filmTerms.data(), film.conv.rows, n, n }, nullptr, 0, n);
    const RowSpan scale { filmTerms.data(), x.rows, n, n };
    const RowSpan shift { filmTerms.data() + (size_t) x.rows * (size_t) n, x.rows, n, n };
    kernels.modulate (x, scale, film.shift ? &shift : nullptr);
}

// The rows where a layer expects its input. Writing straight into the history's current frames
// saves a copy. In an input-modulated array the layers share a.x instead, so there x and next are
// the same rows for every layer but the last.
RowSpan WaveNetNetwork::inputOf (LayerArray& a, Layer& layer, int n) noexcept
{
    if (a.inputModulated)
        return { a.x.data(), a.channels, n, n };
    return { layer.input.current(), a.channels, n, layer.input.getStride() };
}

void WaveNetNetwork::processBlock (const float* in, float* out, int outStride, int n) noexcept
{
    forEachHistory ([n] (HistoryRows& h) { h.makeRoom (n); });
    // The input is only read, whatever the spans say.
    RowSpan input { const_cast<float*> (in), 1, n, n };
    RowSpan cond = input;
    if (conditionModel != nullptr)
    {
        conditionModel->processRows (in, condition.data(), n, n);
        cond = { condition.data(), conditionRows, n, n };
    }
    for (size_t i = 0; i < arrays.size(); ++i)
    {
        auto& a = arrays[i];
        RowSpan headOut { out, a.headSize, n, outStride };
        // An array that has a successor writes its head output into that one's head sum. The last
        // array writes to the post head's input, or directly to out when there is none.
        if (i + 1 < arrays.size())
            headOut = { arrays[i + 1].headSum.current(), a.headSize, n, arrays[i + 1].headSum.getStride() };
        else if (! postHead.empty())
            headOut = { postHead.front().input.current(), a.headSize, n, postHead.front().input.getStride() };
        // Only the first head sum starts from silence; clearing a later one would drop the head
        // output of the array before it.
        if (i == 0)
        {
            const RowSpan sum { a.headSum.current(), a.headInputs, n, a.headSum.getStride() };
            for (int r = 0; r < sum.rows; ++r)
                std::fill (sum.row (r), sum.row (r) + n, 0.0f);
        }
        runArray (a, input, cond, headOut, n);
        input = { a.output.data(), a.channels, n, n };
        if (i + 1 == arrays.size())
        {
            // The scale goes on before the post head, so that its activation sees the scaled
            // signal.
            scaleRows (headOut, headScale);
            if (! postHead.empty())
                runHead (out, outStride, n);
        }
    }
    forEachHistory ([n] (HistoryRows& h) { h.advance (n); });
}

void WaveNetNetwork::runArray (LayerArray& a, RowSpan input, RowSpan cond, RowSpan headOut, int n) noexcept
{
    const RowSpan head { a.headSum.current(), a.headInputs, n, a.headSum.getStride() };
    for (int r = 0; r < input.rows; ++r)
        sources[(size_t) r] = input.row (r);
    multiply (a.rechannel, sources.data(), inputOf (a, a.layers.front(), n), nullptr, 0, n);

    for (size_t l = 0; l < a.layers.size(); ++l)
    {
        const bool last = l + 1 == a.layers.size();
        const RowSpan next = last ? RowSpan { a.output.data(), a.channels, n, n } : inputOf (a, a.layers[l + 1], n);
        runLayer (a, a.layers[l], inputOf (a, a.layers[l], n), next, cond, head, n);
    }

    // By now each layer has added to the head sum, so the head convolution can read it, together
    // with the earlier sums kept in its history.
    pointAtTaps (sources.data(), head.data, head.stride, a.headInputs, a.headKernelSize, a.headDilation);
    multiply (a.head, sources.data(), headOut, nullptr, 0, n);
}

void WaveNetNetwork::runLayer (const LayerArray& a, Layer& layer, RowSpan x, RowSpan next, RowSpan cond, RowSpan head,
                               int n) noexcept
{
    HistoryRows& history = layer.input;
    if (layer.convPre.active)
    {
        // The film works on a copy in the history, because the plain x is still needed for the
        // residual at the end of the layer.
        const RowSpan modulated { history.current(), a.channels, n, history.getStride() };
        copyRows (x, modulated);
        modulate (layer.convPre, modulated, cond, n);
    }
    RowSpan mixinInput = cond;
    if (layer.mixinPre.active)
    {
        // Again a copy, since cond is shared by all layers and the film changes its rows in place.
        mixinInput = { conditionModulated.data(), conditionRows, n, n };
        copyRows (cond, mixinInput);
        modulate (layer.mixinPre, mixinInput, cond, n);
    }

    const RowSpan zs { z.data(), layer.zRows, n, n };
    const int taps = layer.kernelSize * a.channels;
    pointAtTaps (sources.data(), history.current(), history.getStride(), a.channels, layer.kernelSize, layer.dilation);
    if (layer.mixinFolded)
        for (int r = 0; r < conditionRows; ++r)
            sources[(size_t) (taps + r)] = mixinInput.row (r);
    multiply (layer.conv, sources.data(), zs, nullptr, 0, n);
    // With a film behind either product the two have to be made apart, so that each is modulated
    // by itself before they meet in z.
    if (! layer.mixinFolded)
    {
        if (layer.convPost.active)
            modulate (layer.convPost, zs, cond, n);
        for (int r = 0; r < conditionRows; ++r)
            sources[(size_t) r] = mixinInput.row (r);
        if (layer.mixinPost.active)
        {
            const RowSpan m { mixed.data(), layer.zRows, n, n };
            multiply (layer.mixin, sources.data(), m, nullptr, 0, n);
            modulate (layer.mixinPost, m, cond, n);
            kernels.add (zs, m);
        }
        else
        {
            multiply (layer.mixin, sources.data(), zs, zs.data, zs.stride, n);
        }
    }
    if (layer.activationPre.active)
        modulate (layer.activationPre, zs, cond, n);

    // The activated inner signal a: the top half of z when gated or blended.
    const RowSpan top { z.data(), a.bottleneck, n, n };
    // Rows are packed n apart, so a bottleneck of 4 and 64 frames put the lower half at float 256.
    // Without gating it is not used.
    const RowSpan bottom { z.data() + (size_t) a.bottleneck * (size_t) n, a.bottleneck, n, n };
    if (layer.gating == GatingMode::none && ! layer.activationPost.active && ! a.hasHead1x1)
    {
        // The shortcut for the plain case. Afterwards top must hold the activated signal, as the
        // layer1x1 product below reads it.
        kernels.activateAndAdd (top, layer.activation, head);
    }
    else
    {
        const RowSpan kept { before.data(), a.bottleneck, n, n };
        // Blending also needs the signal from before the activation, which is about to overwrite
        // top.
        if (layer.gating == GatingMode::blended)
            copyRows (top, kept);
        kernels.activate (top, layer.activation);
        if (layer.gating != GatingMode::none)
        {
            kernels.activate (bottom, layer.secondary);
            kernels.combine (top, bottom, layer.gating == GatingMode::blended ? &kept : nullptr);
        }
        if (layer.activationPost.active)
            modulate (layer.activationPost, top, cond, n);
        if (a.hasHead1x1)
        {
            for (int r = 0; r < a.bottleneck; ++r)
                sources[(size_t) r] = top.row (r);
            // With a film the product is made in branch first, as modulating head itself would
            // also change what earlier layers added to it.
            if (layer.head1x1Post.active)
            {
                const RowSpan h { branch.data(), layer.head1x1.rows, n, n };
                multiply (layer.head1x1, sources.data(), h, nullptr, 0, n);
                modulate (layer.head1x1Post, h, cond, n);
                kernels.add (head, h);
            }
            else
            {
                multiply (layer.head1x1, sources.data(), head, head.data, head.stride, n);
            }
        }
        else
        {
            kernels.add (head, top);
        }
    }

    // Such a layer affects the later ones only through the head sum; its input goes on unchanged.
    if (! a.hasLayer1x1)
    {
        copyRows (x, next);
        return;
    }
    // Set afresh, because the source list holds these rows only if a 1x1 head was just run.
    for (int r = 0; r < a.bottleneck; ++r)
        sources[(size_t) r] = top.row (r);
    if (layer.gating == GatingMode::blended && layer.layer1x1Post.active)
    {
        const RowSpan residual { branch.data(), a.channels, n, n };
        multiply (layer.layer1x1, sources.data(), residual, nullptr, 0, n);
        modulate (layer.layer1x1Post, residual, cond, n);
        copyRows (x, next);
        kernels.add (next, residual);
    }
    else
    {
        multiply (layer.layer1x1, sources.data(), next, x.data, x.stride, n);
    }
}

void WaveNetNetwork::runHead (float* out, int outStride, int n) noexcept
{
    for (size_t i = 0; i < postHead.size(); ++i)
    {
        auto& h = postHead[i];
        const RowSpan input { h.input.current(), h.input.getRows(), n, h.input.getStride() };
        // The activation changes the current frames in the history itself, so the older taps were
        // already activated in their own blocks and must not be activated again.
        kernels.activate (input, postHeadActivation);
        pointAtTaps (sources.data(), input.data, input.stride, input.rows, h.kernelSize, 1);
        RowSpan to { out, h.conv.rows, n, outStride };
        if (i + 1 < postHead.size())
            to = { postHead[i + 1].input.current(), h.conv.rows, n, postHead[i + 1].input.getStride() };
        multiply (h.conv, sources.data(), to, nullptr, 0, n);
    }
}

} // namespace vrig
