#!/bin/sh
# What Windows reads from the resources of each FILE (tests/win32/resource_probe.cpp): VERSION
# in the version resource's strings and numbers, the maker and the copyright, a first icon
# with a PNG-compressed image of 256 pixels for Explorer's large views, a manifest that makes it
# DPI-aware and lets it use long paths, and Windows 8 (6.2) in its PE header.
# Usage: resources_test.sh PROBE_EXE VERSION FILE...
set -u
probe=$1 version=$2
shift 2
# The four numbers of the fixed version: 1.1 is 1.1.0.0.
numbers=$(printf '%s.0.0.0' "$version" | cut -d. -f1-4)
status=0
for file; do
    bad=0
    shown=$(wine "$probe" "$(winepath -w "$file")" | tr -d '\r')
    for line in "CompanyName: Halvik Software" "FileVersion: $version" \
                "ProductVersion: $version" "fixed: $numbers" "manifest: yes" \
                "longPathAware: true" "subsystem: 6.2" "system: 6.2"; do
        printf '%s\n' "$shown" | grep -qxF "$line" || { echo "$file: no '$line'"; bad=1; }
    done
    printf '%s\n' "$shown" | grep -qx 'LegalCopyright: Copyright © [0-9]* Halvik Software' ||
        { echo "$file: no copyright of Halvik Software"; bad=1; }
    printf '%s\n' "$shown" | grep -qx 'icons:.* 256png.*' ||
        { echo "$file: no PNG image of 256 pixels in its icon"; bad=1; }
    printf '%s\n' "$shown" | grep -qx 'dpiAware: true.*' || { echo "$file: not DPI-aware"; bad=1; }
    [ $bad -eq 0 ] || { printf '%s\n' "$shown"; status=1; }
done
exit $status
