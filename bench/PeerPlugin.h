#pragma once

// The light packaged peer the hosted cases measure against: Debian's mda-lv2 Overdrive.
namespace PeerPlugin
{
    inline constexpr const char* bundle = "/usr/lib/lv2/mda.lv2";
    inline constexpr const char* library = "/usr/lib/lv2/mda.lv2/Overdrive.so";
    inline constexpr const char* uri = "http://drobilla.net/plugins/mda/Overdrive";
}
