# SPDX-License-Identifier: GPL-3.0-or-later
# The checked build tree, shared by ./test.sh and scripts/fuzz.sh so that
# neither builds it again for the other: clang with AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer's coverage, holding the tests and
# the fuzz targets alike. Sourced from the top folder.
#
# Debug (Qt's own checks on), lightly optimised and with line tables only:
# the tree is built on every test run, and the sanitizers' reports need no
# more than the file and line of each frame. The tests themselves, but not
# their support library, build unoptimised (SERPIENTES_OPCIONES_PRUEBAS in
# CMakeLists.txt).
ARBOL_COMPROBADO=build-fuzz

configurar_arbol_comprobado() {
    cmake -S . -B "$ARBOL_COMPROBADO" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
          "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" -DSERPIENTES_FUZZ=ON -DBUILD_TESTING=ON
}
