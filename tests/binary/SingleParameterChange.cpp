#include "SingleParameterChange.h"

#include <cstring>

using namespace Steinberg;

tresult PLUGIN_API SingleParameterChange::queryInterface (const TUID queriedId, void** object)
{
    if (std::memcmp (queriedId, Vst::IParameterChanges_iid, sizeof (TUID)) == 0
        || std::memcmp (queriedId, FUnknown_iid, sizeof (TUID)) == 0)
    {
        addRef();
        *object = static_cast<Vst::IParameterChanges*> (this);
        return kResultOk;
    }

    *object = nullptr;
    return kNoInterface;
}

Vst::IParamValueQueue* PLUGIN_API SingleParameterChange::getParameterData (int32 index)
{
    return index == 0 ? static_cast<Vst::IParamValueQueue*> (this) : nullptr;
}

tresult PLUGIN_API SingleParameterChange::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
    if (index != 0)
        return kResultFalse;

    sampleOffset = 0;
    value = pointValue;
    return kResultTrue;
}
