#pragma once

#include <pluginterfaces/vst/ivstparameterchanges.h>

// The parameter changes a VST3 host hands to process: one parameter, one point at the
// block's start. It lives on the caller's stack, so the reference count is only for the
// plug-in's bookkeeping.
class SingleParameterChange : public Steinberg::Vst::IParameterChanges,
                              private Steinberg::Vst::IParamValueQueue
{
public:
    SingleParameterChange (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) noexcept
        : parameterId (id),
          pointValue (value)
    {
    }
    virtual ~SingleParameterChange() = default;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedId, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override
    {
        return ++referenceCount;
    }
    Steinberg::uint32 PLUGIN_API release() override
    {
        return --referenceCount;
    }

    Steinberg::int32 PLUGIN_API getParameterCount() override
    {
        return 1;
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID&, Steinberg::int32&) override
    {
        return nullptr;
    }

private:
    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override
    {
        return parameterId;
    }
    Steinberg::int32 PLUGIN_API getPointCount() override
    {
        return 1;
    }
    Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                            Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32&) override
    {
        return Steinberg::kResultFalse;
    }

    const Steinberg::Vst::ParamID parameterId;
    const Steinberg::Vst::ParamValue pointValue;
    Steinberg::uint32 referenceCount = 1;
};
