/*
 * Reports whether a band's abandonment flag is set; a null flag never is.
 */
#include "compute/band_job.h"

bool abandonRequested(const std::atomic<bool>* flag)
{
    return flag && flag->load(std::memory_order_relaxed);
}
