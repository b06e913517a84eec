#pragma once
// Lists of catalogue elements. TElementLista holds pointers it does not own
// (search results, the document's placed elements); clearing it frees the
// elements' pictures but keeps them. TElementsManagment owns its elements
// (the element database's lists) and deletes them when cleared.
#include <cstdint>
#include <vector>

class TElement;

class TElementLista {
public:
    TElementLista();
    virtual ~TElementLista();
    TElementLista(const TElementLista&) = delete;
    TElementLista& operator=(const TElementLista&) = delete;

    // Frees every element's pictures (the models stay), then empties the list.
    virtual void Clear();
    // Removes the first occurrence; the element itself is not touched.
    virtual bool Remove(TElement* element);

    int Count() const { return static_cast<int>(items_.size()); }
    // Appends and returns 1; a null pointer is not added and gives 0.
    int Add(TElement* element);
    int IndexOf(const TElement* element) const;
    // Null when the index is not below the count.
    TElement* GetAt(unsigned index) const;

    const std::vector<TElement*>& Items() const { return items_; }
    std::vector<TElement*>& Items() { return items_; }

protected:
    std::vector<TElement*> items_;
};

class TElementsManagment : public TElementLista {
public:
    TElementsManagment() = default;
    ~TElementsManagment() override;

    // Deletes every element, then empties the list.
    void Clear() override;
    // An owning list gives nothing away: does nothing, false.
    bool Remove(TElement* element) override;

    // The first element whose base data id equals id, or null.
    TElement* FindById(int32_t id) const;
};
