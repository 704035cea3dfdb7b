#pragma once

// One piece of collective work at a time, program-wide: the synchronisation, pay-all and the
// printed lists each hold a CollectiveWorkScope while they run; a second one finds the flag set
// and does not start. The idle lock asks CollectiveWorkUnderWay() before it starts anything.

inline bool CollectiveWorkFlag = false;

inline bool CollectiveWorkUnderWay()
{
    return CollectiveWorkFlag;
}

class CollectiveWorkScope
{
public:
    CollectiveWorkScope() : held_(!CollectiveWorkFlag) { CollectiveWorkFlag = true; }
    ~CollectiveWorkScope()
    {
        if (held_)
            CollectiveWorkFlag = false;
    }
    CollectiveWorkScope(const CollectiveWorkScope &) = delete;
    CollectiveWorkScope &operator=(const CollectiveWorkScope &) = delete;

    // False when other collective work was already under way: do nothing then.
    bool held() const { return held_; }

private:
    bool held_;
};
