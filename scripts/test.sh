#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the formatting check, the
# layering check of the include graph, the CTest suites (warnings are errors), the install and the
# Debian package, every suite again under AddressSanitizer and UBSan, and a bounded fuzz run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-format.sh
python3 scripts/include-graph.py
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
(cd build && ctest --output-on-failure -j4)
bash scripts/check-install.sh
bash scripts/sanitize.sh
bash scripts/fuzz.sh
