// The interface of array properties: a reflected object holding a growable sequence of
// values of one CF::PropType, embedded in its owner as a PRT_PropContainer property.
// Its elements are its properties, named by their index in decimal ("Items[2]" from the
// owner, "2" from the array). ArrayProperty.h holds the implementation for each element
// type. Indexed operations ignore an index at or past the size; only element handles
// grow an array, and only up to MaxElements elements. The owner's defaults hand the
// array the meta data of the property that holds it, as its element meta data.
#pragma once

#include "CF/ReflectedClass.h"

namespace CF
{

class Meta;

class IArrayProperty : public IPropContainer
{
    CF_DECLARE_ABSTRACT_CLASS(IArrayProperty, IPropContainer, 0xA54A65A1)
public:
    // The most elements a handle grows an array to: indices from files stay below it.
    static constexpr unsigned MaxElements = 1u << 16;

    bool GetIsIndexed() const override { return true; }
    bool GetIsStringOnly() const override { return false; }

    // Value pointers: a value of the element type; for "ArrayOfBools" one byte; for an
    // object-pointer array the object pointer itself, whose ownership passes to the array
    // on SetElement; for an embedded array the address (an IPropContainer*) of an object
    // of the element class, copied from on SetElement and into by GetElementDefault.
    virtual void ResetElement(unsigned index) = 0;
    virtual void SetElementString(unsigned index, const System::TString& text) = 0;
    virtual void SetElement(unsigned index, const void* value) = 0;
    virtual void GetElementString(unsigned index, System::TString& out) = 0;
    // An object-pointer array gives the pointer, an embedded array the element's address
    // (an IPropContainer*), not a copy of the object.
    virtual void GetElement(unsigned index, void* out) = 0;
    virtual unsigned GetSize() const = 0;
    virtual void GetElementDefault(void* out) = 0;
    virtual void GetElementDefaultString(System::TString& out) = 0;
    // The element's object in an object-pointer or embedded array; null for every other array.
    virtual IPropContainer* GetElementContainer(unsigned index) = 0;
    // Growth fills new elements with the element default.
    virtual void Resize(unsigned count) = 0;
    virtual void EraseAt(unsigned index) = 0;
    // EraseAt of the text read as a decimal integer.
    void Erase(const System::TString& text);
    // Erases elements first to last - 1.
    virtual void EraseRange(unsigned first, unsigned last) = 0;
    // Not owned; null until the owner's defaults hand it over.
    virtual Meta* GetElementMeta() const = 0;
    virtual void SetElementMeta(Meta* meta) = 0;

    // An index no element has.
    static constexpr unsigned NoIndex = 0xFFFFFFFFu;
    // A decimal integer as array paths and names give it (leading blanks, a sign, digits;
    // none gives 0); a negative or too large number gives NoIndex.
    static unsigned ReadIndex(const char* text);
};

} // namespace CF
