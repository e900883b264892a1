#pragma once

#include "BuiltPlugins.h"
#include "ClapPlugin.h"

#include <memory>
#include <vector>

// The built CLAP module's plug-in, created through the hosting library's CLAP host.
inline std::unique_ptr<ClapPlugin> makeBuiltClap()
{
    return std::make_unique<ClapPlugin> (juce::File (builtClap()));
}

// The plug-in's parameters as its CLAP host lists them, in the plug-in's order.
inline std::vector<clap_param_info> parameterInfosOf (const ClapPlugin& plugin)
{
    std::vector<clap_param_info> infos;
    const auto* params = plugin.params();

    for (uint32_t index = 0; params != nullptr && index < params->count (plugin.getPlugin()); ++index)
    {
        clap_param_info info {};

        if (params->get_info (plugin.getPlugin(), index, &info))
            infos.push_back (info);
    }

    return infos;
}

inline double valueOf (const ClapPlugin& plugin, clap_id id)
{
    double value = 0.0;
    plugin.params()->get_value (plugin.getPlugin(), id, &value);
    return value;
}
