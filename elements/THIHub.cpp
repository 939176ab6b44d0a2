/*
 * Hands one incoming value to each output in index order.
 */
#include "THIHub.h"

void THIHub::doEvent(const Value &value)
{
    for (const Event &out : onEvent)
        out(value);
}
