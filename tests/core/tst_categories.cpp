/*
 * Pins down how a category is guessed from the name of a bill or a document, and which icon a
 * category gets. Each test slot runs once per row of the _data slot that shares its name. Many
 * rows hold words that fit two categories, so they fix the order of the rules as well as the
 * words: moving a rule can change an answer without any word changing.
 */
#include "core/categories.h"
#include "fakes/testsupport.h"

#include <QCoreApplication>
#include <QTest>

using namespace orbitra;

class TestCategories : public QObject {
    Q_OBJECT

private slots:
    void billNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("category");
        // Both "car" and "insurance" occur here; the insurance rule has to be tried first, or this
        // would become Transport.
        QTest::addRow("insurance before car") << "Car insurance" << "Insurance";
        // Words are matched anywhere in the name, not as whole words: "Current" ends in "rent",
        // and "Business" in the next row starts with "bus".
        QTest::addRow("current contains rent") << "Current account fee" << "Housing";
        QTest::addRow("business contains bus") << "Business rates" << "Transport";
        QTest::addRow("prime") << "Amazon Prime" << "Subscriptions";
        QTest::addRow("contract") << "Mobile contract" << "Subscriptions";
        QTest::addRow("case folded") << "NETFLIX Premium" << "Subscriptions";
        QTest::addRow("two words") << "Council Tax" << "Utilities";
        QTest::addRow("gym") << "PureGym" << "Health";
        // The "car" in "card" wins over "credit", so the car rule comes first; "Credit union"
        // below reaches the Finance rule.
        QTest::addRow("card contains car") << "Credit card" << "Transport";
        QTest::addRow("credit") << "Credit union" << "Finance";
        QTest::addRow("no rule") << "Window cleaner" << "Other";
        QTest::addRow("empty") << "" << "Other";
    }
    void billNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, category);
        QCOMPARE(inferCategoryFromName(name), category);
    }

    void documentNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("category");
        // The letters "mot" inside "Remote" are enough.
        QTest::addRow("remote contains mot") << "Remote control manual.pdf" << "Vehicle";
        QTest::addRow("network contains work") << "Network diagram" << "Work";
        QTest::addRow("employment before contract") << "Employment contract" << "Work";
        QTest::addRow("car before finance") << "Car finance agreement" << "Vehicle";
        QTest::addRow("policy") << "Home insurance policy.pdf" << "Insurance";
        QTest::addRow("invoice") << "Invoice 2291.pdf" << "Receipt";
        QTest::addRow("licence") << "Driving LICENCE scan.jpg" << "Identity";
        QTest::addRow("booking") << "Hotel booking" << "Travel";
        QTest::addRow("no rule") << "Scan 001" << "General";
        QTest::addRow("empty") << "" << "General";
    }
    void documentNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, category);
        QCOMPARE(inferDocumentCategory(name), category);
    }

    void icons_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("icon");
        QTest::addRow("Housing") << "Housing" << "home_work";
        QTest::addRow("Food & Dining") << "Food & Dining" << "restaurant";
        QTest::addRow("Health") << "Health" << "health_and_safety";
        QTest::addRow("Finance") << "Finance" << "account_balance";
        // Unlike the guesses from names, the icon lookup is case sensitive, and an unknown
        // category falls back to the general icon.
        QTest::addRow("lower case is unknown") << "housing" << "category";
        QTest::addRow("Other") << "Other" << "category";
        QTest::addRow("Other income") << "Other income" << "category";
    }
    void icons()
    {
        QFETCH(QString, category);
        QFETCH(QString, icon);
        QCOMPARE(categoryIcon(category), icon);
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    orbitra::test::initTestSupport();
    TestCategories test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_categories.moc"
