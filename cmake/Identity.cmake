# The product's identity, set here once. Hosts, their saved projects and plug-in lists
# find and match the plug-in by these values, so none of them changes lightly: they flow
# into the plug-in targets (packaging/), the Windows version resource, the artwork's
# version text and the Linux packages.

set(KRELLFORM_PRODUCT_NAME "Krellform")
# Major.minor, as hosts show it; the plug-ins' version code is derived from it.
set(KRELLFORM_VERSION "1.3")
# The vendor hosts show, and the company as the Windows version resource names it.
set(KRELLFORM_COMPANY "tarnwicksound")
set(KRELLFORM_COMPANY_DISPLAY_NAME "Tarnwick Sound")
set(KRELLFORM_MANUFACTURER_CODE "Manu")
set(KRELLFORM_PLUGIN_CODE "Hzvk")
# LV2 hosts and their saved sessions know the plug-in by this URI: never change it.
# The framework warns at configure time that it prefers an http URI; LV2 takes any URI,
# and this one claims no web address the product does not have.
set(KRELLFORM_LV2_URI "urn:tarnwicksound:krellform")
# CLAP hosts and their saved projects know the plug-in by this reverse-domain ID: never
# change it. Its features are the categories hosts file it under.
set(KRELLFORM_CLAP_ID "com.${KRELLFORM_COMPANY}.krellform")
set(KRELLFORM_CLAP_FEATURES audio-effect distortion stereo mono)
set(KRELLFORM_DESCRIPTION
    "Stereo distortion: input gain, tone filters, hard clip, arctangent saturation, symmetry and mix")
