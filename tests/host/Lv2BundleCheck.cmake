# Checks the built LV2 bundle as LV2 tools read it: every description file passes
# lv2_validate, and its version is one hosts take for a release (minor above 0, minor
# and micro even), not a development one, with the product version as its release.
#   cmake -DLV2_VALIDATE=... -DBUNDLE=.../Krellform.lv2 -DPRODUCT_VERSION=1.3 -P Lv2BundleCheck.cmake

file(GLOB descriptions "${BUNDLE}/*.ttl")
if(NOT descriptions)
    message(FATAL_ERROR "no .ttl files in ${BUNDLE}")
endif()

execute_process(COMMAND "${LV2_VALIDATE}" ${descriptions}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR output MATCHES "(error|warning): ")
    message(FATAL_ERROR "lv2_validate rejects ${BUNDLE}:\n${output}")
endif()

file(READ "${BUNDLE}/dsp.ttl" dsp)
if(NOT dsp MATCHES "lv2:minorVersion ([0-9]+) ;[ \t\r\n]+lv2:microVersion ([0-9]+) ;")
    message(FATAL_ERROR "dsp.ttl gives no lv2:minorVersion and lv2:microVersion")
endif()
set(minor ${CMAKE_MATCH_1})
set(micro ${CMAKE_MATCH_2})
math(EXPR odd_part "${minor} % 2 + ${micro} % 2")
if(minor EQUAL 0 OR NOT odd_part EQUAL 0)
    message(FATAL_ERROR "LV2 version ${minor}.${micro} is a development version to hosts")
endif()
# Hosts that show a version read the release's revision: the product version as it is.
if(NOT dsp MATCHES "doap:release \\[[^]]*doap:revision \"${PRODUCT_VERSION}\" ;")
    message(FATAL_ERROR "dsp.ttl does not name release ${PRODUCT_VERSION}")
endif()
message(STATUS "LV2 bundle valid, version ${minor}.${micro}, release ${PRODUCT_VERSION}")
