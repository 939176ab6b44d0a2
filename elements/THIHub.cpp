#include "THIHub.h"

void THIHub::doEvent(int, const Value &value)
{
    for (const Event &out : onEvent)
        out(value);
}
