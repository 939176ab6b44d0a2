#pragma once

// A schema creates, sets and links its components in its constructor and
// frees them in reverse order; a container owns one through this base.
class Schema
{
public:
    virtual ~Schema() = default;
};
