#pragma once

#include <QList>
#include <QPointer>

namespace vx::assistant {

// Reaches the component of a kind that is currently shown. Screens can lie
// on top of one another, each with its own component: they are kept in the
// order they were shown, and the handle yields the topmost one still there.
template <class T> class ShownHandle final {
public:
    void add(T *component)
    {
        m_shown.removeAll(component);
        m_shown.append(component);
    }
    void remove(T *component) { m_shown.removeAll(component); }
    // Nothing while no such component is shown.
    T *current() const
    {
        for (auto it = m_shown.crbegin(); it != m_shown.crend(); ++it)
            if (*it)
                return *it;
        return nullptr;
    }

private:
    QList<QPointer<T>> m_shown;
};

} // namespace vx::assistant
