#pragma once

#include "model/component.h"
#include "model/controllerparameters.h"
#include "model/tervix.h"

#include <QString>

// Base of a document kept in one file: its name, whether it has ever been
// saved, and whether it holds unsaved changes.
class TDocument : public TComponent
{
public:
    TDocument() = default;

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    const QString& FileName() const { return m_fileName; }
    bool Untitled() const { return m_untitled; }
    bool Modified() const { return m_modified; }
    void SetModified(bool v) { m_modified = v; }

    // Called for every property the reader cannot apply; setting `handled`
    // skips the property and goes on, leaving it unset ends the load.
    virtual void ReaderError(const QString& message, bool& handled);
    virtual void SaveToFile(const QString& fileName);
    virtual void LoadFromFile(const QString& fileName);
    virtual void Clear() {}
    // Writes the file, then takes its name. A failure leaves the previous file and the three fields as
    // they were, and passes on.
    virtual void DoSave(const QString& fileName);
    // Loads the file, then takes its name; a failure passes on and leaves the fields as they were.
    virtual void Open(const QString& fileName);
    virtual void New();

private:
    QString m_fileName;
    bool m_untitled = true;
    bool m_modified = false;
};

// The configuration document: the controllers and the parameter sets.
class TTervixDoc : public TDocument
{
public:
    TTervixDoc() = default;

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    void ReaderError(const QString& message, bool& handled) override;
    void LoadFromFile(const QString& fileName) override;

    TControllerParametersList& ControllerParameters() { return m_controllerParameters; }
    const TControllerParametersList& ControllerParameters() const { return m_controllerParameters; }
    void SetControllerParameters(const TControllerParametersList& v) { m_controllerParameters.Assign(v); }
    TTervixCollection& Tervixs() { return m_tervixs; }
    const TTervixCollection& Tervixs() const { return m_tervixs; }
    void SetTervixs(const TTervixCollection& v) { m_tervixs.Assign(v); }

private:
    TControllerParametersList m_controllerParameters;
    TTervixCollection m_tervixs{this};
};
