// The BLAS on one thread while a SingleThreadBlas lives (common/threads.hpp).
// The eigensolvers need it twice: the contour points run on threads of
// their own, each with its own factorisation, and the Arnoldi iteration's
// vector operations on a mesh are too small for the BLAS threads to pay for
// their synchronisation.
#pragma once

#include "common/threads.hpp"
