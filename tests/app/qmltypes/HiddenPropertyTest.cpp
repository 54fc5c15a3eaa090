// No object of the application's QML modules (Taldo.App, Taldo.Design)
// declares a property under a name its base type already has. Such a
// declaration is no error to the engine: it quietly hides the base's own
// property, and a RowLayout that declares `data` no longer takes the items
// written inside it, so none of them is drawn.
//
// Every object that declares properties is checked, the root of a file and
// those inside it alike. The names a base type has are read from the engine
// itself, as the properties of a bare object of that type made with the
// file's own imports; a type of our own modules is read from its file: what
// it declares, and its own base in turn. A declaration that means to hide
// one says why on its line, after the marker
//
//     // hides-base-property: <why>

#include "app/support/QmlImports.h"

#include <QFile>
#include <QHash>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

struct Declaration {
    QString name;
    int line = 0;
    bool explained = false;    // its line carries the marker and a reason
};

// An object that declares properties: its type as written, and what it declares.
struct DeclaringObject {
    QString type;
    std::vector<Declaration> properties;
};

struct QmlSource {
    QString imports;                                   // the file's import lines
    DeclaringObject root;
    std::vector<DeclaringObject> objects;              // those with declarations, the root and inline components too
    QHash<QString, DeclaringObject> inlineComponents;  // by name: their base type and declarations
};

struct QmlFile {
    QString name;     // "LapsView.qml"
    QUrl url;
    QmlSource source;
};

struct Hidden {
    QString name;
    int line = 0;
    QString type;     // the declaring object's type as written
};

// The text with its comments and the insides of its strings blanked, its
// line breaks kept, so that braces and words are only the code's.
QString blanked(const QString &text)
{
    QString out = text;
    enum class In { code, lineComment, blockComment, string } in = In::code;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        switch (in) {
        case In::code:
            if (c == u'/' && (next == u'/' || next == u'*')) {
                in = next == u'/' ? In::lineComment : In::blockComment;
                out[i] = out[i + 1] = u' ';
                ++i;
            } else if (c == u'"' || c == u'\'' || c == u'`') {
                in = In::string;
                quote = c;
            }
            break;
        case In::lineComment:
            if (c == u'\n')
                in = In::code;
            else
                out[i] = u' ';
            break;
        case In::blockComment:
            if (c == u'*' && next == u'/') {
                out[i] = out[i + 1] = u' ';
                ++i;
                in = In::code;
            } else if (c != u'\n') {
                out[i] = u' ';
            }
            break;
        case In::string:
            if (c == u'\\' && next != QChar() && next != u'\n') {
                out[i] = out[i + 1] = u' ';
                ++i;
            } else if (c == quote) {
                in = In::code;
            } else if (c != u'\n') {
                out[i] = u' ';
            }
            break;
        }
    }
    return out;
}

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.'; }

// A type name as QML writes one: its last part starts with a capital.
bool isTypeName(const QString &word)
{
    const QString last = word.section(u'.', -1);
    return !last.isEmpty() && last[0].isUpper();
}

QmlSource parse(const QString &text)
{
    static const QRegularExpression importLine(QStringLiteral(R"(^\s*import\s)"));
    static const QRegularExpression declaration(QStringLiteral(
        R"((?:(?:default|required|readonly|final)\s+)*property\s+[A-Za-z_][\w.]*(?:\s*<\s*[\w.]+\s*>)?\s+([A-Za-z_]\w*))"));
    static const QRegularExpression reason(QStringLiteral(R"(hides-base-property:\s*\S)"));

    QmlSource source;
    const QString code = blanked(text);
    const QStringList lines = text.split(u'\n');
    const QStringList codeLines = code.split(u'\n');
    for (qsizetype i = 0; i < codeLines.size(); ++i)
        if (importLine.match(codeLines[i]).hasMatch())
            source.imports += lines[i] + u'\n';

    // The dotted word that ends before `end`, blanks skipped, and where it starts.
    const auto wordBefore = [&](qsizetype end, qsizetype &start) {
        qsizetype j = end;
        while (j > 0 && code[j - 1].isSpace())
            --j;
        start = j;
        while (start > 0 && isWordChar(code[start - 1]))
            --start;
        return code.mid(start, j - start);
    };

    struct Frame {
        bool object = false;
        DeclaringObject declared;
        QString inlineName;
    };
    std::vector<Frame> frames;
    bool rootSeen = false;
    int line = 1;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'\n') {
            ++line;
        } else if (c == u'{') {
            // `Type {`, `Type on property {` and `component Name: Type {` open
            // objects; any other brace opens a group, a script block or a literal.
            Frame frame;
            qsizetype start = 0;
            QString type = wordBefore(i, start);
            if (!isTypeName(type)) {
                qsizetype onStart = 0;
                qsizetype typeStart = 0;
                const bool behaviour = wordBefore(start, onStart) == QLatin1String("on")
                                       && isTypeName(wordBefore(onStart, typeStart));
                type = behaviour ? wordBefore(onStart, typeStart) : QString();
                start = typeStart;
            }
            if (!type.isEmpty()) {
                frame.object = true;
                frame.declared.type = type;
                qsizetype colon = start;
                while (colon > 0 && code[colon - 1].isSpace())
                    --colon;
                qsizetype nameStart = 0;
                qsizetype keywordStart = 0;
                if (colon > 0 && code[colon - 1] == u':') {
                    const QString name = wordBefore(colon - 1, nameStart);
                    if (wordBefore(nameStart, keywordStart) == QLatin1String("component"))
                        frame.inlineName = name;
                }
            }
            frames.push_back(std::move(frame));
        } else if (c == u'}') {
            if (frames.empty())
                continue;
            Frame frame = std::move(frames.back());
            frames.pop_back();
            if (!frame.object)
                continue;
            if (!frame.inlineName.isEmpty())
                source.inlineComponents.insert(frame.inlineName, frame.declared);
            if (frames.empty() && !rootSeen) {
                source.root = frame.declared;
                rootSeen = true;
            }
            if (!frame.declared.properties.empty())
                source.objects.push_back(std::move(frame.declared));
        } else if (!frames.empty() && frames.back().object && c.isLetter() && (i == 0 || !isWordChar(code[i - 1]))) {
            // A declaration starts a statement of the object's own body.
            qsizetype j = i;
            while (j > 0 && (code[j - 1] == u' ' || code[j - 1] == u'\t'))
                --j;
            if (j > 0 && !QStringView(u"{;}\n").contains(code[j - 1]))
                continue;
            const auto match = declaration.match(code, i, QRegularExpression::NormalMatch,
                                                 QRegularExpression::AnchorAtOffsetMatchOption);
            if (!match.hasMatch())
                continue;
            frames.back().declared.properties.push_back(
                {match.captured(1), line, reason.match(lines[line - 1]).hasMatch()});
            i = match.capturedEnd(0) - 1;
        }
    }
    return source;
}

QSet<QString> namesOf(const DeclaringObject &object)
{
    QSet<QString> names;
    for (const auto &declared : object.properties)
        names.insert(declared.name);
    return names;
}

// The property names of base types, and what the modules' objects hide of them.
class Bases {
public:
    Bases() { QmlImports::addTo(engine); }

    // Every type the module's qmldir (in the program's resources) names
    // after a .qml file. Answers how many it read.
    int addModule(const QString &uri)
    {
        const QString folder = QStringLiteral(":/qt/qml/") + QString(uri).replace(u'.', u'/') + u'/';
        QFile qmldir(folder + QStringLiteral("qmldir"));
        if (!qmldir.open(QIODevice::ReadOnly)) {
            errors << uri + QStringLiteral(": no qmldir in the resources");
            return 0;
        }
        int added = 0;
        for (const QString &entry : QString::fromUtf8(qmldir.readAll()).split(u'\n')) {
            QStringList words = entry.simplified().split(u' ', Qt::SkipEmptyParts);
            if (!words.isEmpty() && (words.front() == QLatin1String("singleton") || words.front() == QLatin1String("internal")))
                words.removeFirst();
            if (words.size() < 2 || !words.back().endsWith(QLatin1String(".qml")))
                continue;
            QFile file(folder + words.back());
            if (!file.open(QIODevice::ReadOnly)) {
                errors << uri + u' ' + words.back() + QStringLiteral(": not in the resources");
                continue;
            }
            types.insert(words.front(), {words.back(), QUrl(QStringLiteral("qrc") + folder + words.back()),
                                         parse(QString::fromUtf8(file.readAll()))});
            ++added;
        }
        return added;
    }

    const QHash<QString, QmlFile> &moduleTypes() const { return types; }

    std::vector<Hidden> hiddenIn(const QmlFile &file)
    {
        std::vector<Hidden> hidden;
        for (const auto &object : file.source.objects) {
            const QSet<QString> base = propertiesOf(object.type, file);
            for (const auto &declared : object.properties)
                if (base.contains(declared.name) && !declared.explained)
                    hidden.push_back({declared.name, declared.line, object.type});
        }
        return hidden;
    }

    QStringList errors;

private:
    // Every property name of `type` as `file` writes it.
    QSet<QString> propertiesOf(const QString &type, const QmlFile &file)
    {
        if (const auto own = file.source.inlineComponents.constFind(type); own != file.source.inlineComponents.cend())
            return namesOf(*own) | propertiesOf(own->type, file);
        const QString first = type.section(u'.', 0, 0);
        const QString inner = type.section(u'.', 1);
        if (const auto module = types.constFind(first); module != types.cend()) {
            if (inner.isEmpty())
                return namesOf(module->source.root) | propertiesOf(module->source.root.type, *module);
            if (const auto own = module->source.inlineComponents.constFind(inner);
                own != module->source.inlineComponents.cend())
                return namesOf(*own) | propertiesOf(own->type, *module);
        }
        const QString key = file.source.imports + type;
        if (const auto known = engineTypes.constFind(key); known != engineTypes.cend())
            return *known;
        QQmlComponent component(&engine);
        component.setData((file.source.imports + type + QStringLiteral(" {}\n")).toUtf8(),
                          file.url.resolved(QUrl(QStringLiteral("BaseTypeProbe.qml"))));
        const std::unique_ptr<QObject> object(component.create());
        QSet<QString> names;
        if (!object) {
            errors << file.name + QStringLiteral(": no bare ") + type + QStringLiteral(" could be made: ")
                          + component.errorString().trimmed();
        } else {
            const QMetaObject *meta = object->metaObject();
            for (int i = 0; i < meta->propertyCount(); ++i)
                names.insert(QString::fromLatin1(meta->property(i).name()));
        }
        engineTypes.insert(key, names);
        return names;
    }

    QQmlEngine engine;
    QHash<QString, QmlFile> types;
    QHash<QString, QSet<QString>> engineTypes;
};

QString described(const QmlFile &file, const Hidden &hidden)
{
    return QStringLiteral("%1:%2: the property `%3` hides the one %4 has").arg(file.name).arg(hidden.line)
        .arg(hidden.name, hidden.type);
}

TEST(QmlTypes, NoPropertyHidesOneOfItsBaseType)
{
    Bases bases;
    EXPECT_GT(bases.addModule(QStringLiteral("Taldo.Design")), 5);
    EXPECT_GT(bases.addModule(QStringLiteral("Taldo.App")), 50);
    ASSERT_TRUE(bases.moduleTypes().contains(QStringLiteral("LapsView")));
    ASSERT_TRUE(bases.moduleTypes().contains(QStringLiteral("Card")));

    QStringList faults;
    for (const QmlFile &file : bases.moduleTypes())
        for (const Hidden &hidden : bases.hiddenIn(file))
            faults << described(file, hidden);
    faults.sort();
    EXPECT_EQ(faults.join(u'\n').toStdString(), "")
        << "rename the property, or say on its line why it means to hide the base's: // hides-base-property: <why>";
    EXPECT_EQ(bases.errors.join(u'\n').toStdString(), "");
}

// The guard itself, on small files of the module's folder: what it finds
// hidden, by name, in declaration order.
TEST(QmlTypes, TheGuardFindsAHiddenPropertyWhereverItIsDeclared)
{
    const QString imports = QStringLiteral(
        "import QtQuick\nimport QtQuick.Layouts\nimport QtQuick.Templates as T\nimport Taldo.Design\nimport Taldo.App\n");
    struct Case {
        const char *what;
        const char *body;
        QStringList hidden;
    };
    const Case cases[] = {
        {"a layout's children list", "RowLayout {\n    property var data\n    Card {}\n}", {"data"}},
        {"an object inside the root",
         "ColumnLayout {\n    property var rows\n    Rectangle { property color color: \"red\"; property int spacing }\n}",
         {"color"}},
        {"a property of a component of ours", "Item {\n    Card { property int scheme: 1 }\n}", {"scheme"}},
        {"inside a behaviour", "Item {\n    Behavior on x { NumberAnimation { property int duration } }\n}",
         {"duration"}},
        {"an inline component and an object of it",
         "Item {\n    component Tag: RowLayout { property real spacing; property int tone }\n"
         "    Tag { readonly property int tone: 2 }\n}",
         {"spacing", "tone"}},
        {"a qualified base", "T.AbstractButton {\n    required property string text\n}", {"text"}},
        {"one that says why it means to",
         "RowLayout {\n    property var data // hides-base-property: this row never takes items\n}", {}},
        {"a marker without a reason", "RowLayout {\n    property var data // hides-base-property:\n}", {"data"}},
        {"what only looks like a declaration",
         "Item {\n    // property var data\n    property string note: \"{ property var children }\"\n"
         "    function f() { const o = { property: 1 }; return o }\n    property var ride\n}",
         {}},
    };
    for (const auto &c : cases) {
        Bases bases;
        bases.addModule(QStringLiteral("Taldo.Design"));
        bases.addModule(QStringLiteral("Taldo.App"));
        const QmlFile file{QStringLiteral("Probe.qml"), QUrl(QStringLiteral("qrc:/qt/qml/Taldo/App/Probe.qml")),
                           parse(imports + QString::fromUtf8(c.body))};
        QStringList hidden;
        for (const Hidden &found : bases.hiddenIn(file))
            hidden << found.name;
        EXPECT_EQ(hidden, c.hidden) << c.what;
        EXPECT_EQ(bases.errors.join(u'\n').toStdString(), "") << c.what;
    }
}

} // namespace
} // namespace taldo::app::test
