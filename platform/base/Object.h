#pragma once

// Root of every component and window class: destroyed through a base pointer by its owner.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};
