// help_text_de.cpp: the German help text.
#include "resources/help_text.h"

namespace help_text {
namespace {

// Array order is page order, except for Title and Footer, which drawHelp looks up by kind and
// places itself. Every Item needs a term, as the layout turns it into a string unchecked; the
// other kinds pass null. Adjacent literals join without a separator, so each piece that continues
// must carry its own space. The blocks match the English list one for one, but no code ties them
// together, so a change of content has to be made in both. Longer wording shrinks the gaps above
// the ten headings; past the fixed height of 2395 rows, HelpPage::fits becomes false.
constexpr Block kGerman[] = {
    {Kind::Title, nullptr, "Compressor Demo"},
    {Kind::Subtitle, nullptr, "Ein Fünfband-Kompressor zum Mitspielen, während er spielt"},
    {Kind::Paragraph, nullptr,
     "Dieses Programm spielt eine WAV-Datei in einer Schleife durch einen Fünfband-Kompressor "
     "und gibt das Ergebnis in Echtzeit über die Soundausgabe wieder. Alles, was Sie mit der "
     "Maus ändern, ist nach etwa einer Drittelsekunde zu hören. Beim Start lädt es "
     "\"Audio/Compressor/Full Mix.wav\"; der Klang beginnt etwa fünf Sekunden, nachdem die "
     "Fenster erscheinen. Ein Klick auf eine Flagge oben rechts zeigt diesen Text auf "
     "Englisch."},

    {Kind::Heading, nullptr, "Die Werkzeugleiste"},
    {Kind::Item, "Öffnen (Ordner)",
     "Wählt eine andere WAV-Datei, beginnend im Ordner Audio/Larkspur. Die Datei spielt "
     "sofort. Angenommen werden PCM-Dateien, mono oder stereo, 8 bis 24 Bit, 44,1 oder "
     "48 kHz; alles andere wird mit einer Meldung abgelehnt, und die Wiedergabe bleibt aus."},
    {Kind::Item, "Stopp (Quadrat)",
     "Beendet die Wiedergabe. Die Taste bleibt gedrückt, solange der Player steht."},
    {Kind::Item, "Play (Dreieck)",
     "Startet die Datei wieder von vorn. Die Taste bleibt gedrückt und leuchtet grün, solange "
     "die Datei spielt. Play während der Wiedergabe oder Stopp im Stillstand ändert nichts."},
    {Kind::Item, "Info (i)",
     "Öffnet dieses Fenster wieder, nachdem Sie es geschlossen haben, oder holt es nach vorn."},
    {Kind::Item, "BYPASS",
     "Spielt das unbearbeitete Signal statt des komprimierten; die Lampe leuchtet bernstein. "
     "Das trockene Signal ist genau um die Latenz des Kompressors verzögert, so dass der "
     "Vergleich beim Hin- und Herschalten ohne Zeitsprung gelingt. Ein zweiter Klick schaltet "
     "den Kompressor wieder ein."},
    {Kind::Item, "PRESET",
     "Öffnet ein Menü mit vier Werkseinstellungen (siehe unten). Die gewählte ersetzt die "
     "aktuelle Einstellung sofort; das Bedienfeld folgt."},

    {Kind::Heading, nullptr, "Die Tasten"},
    {Kind::Paragraph, nullptr,
     "Die Tasten wirken auf das Hauptfenster \"Compressor Demo\"; klicken Sie es zuerst an, "
     "wenn dieses Fenster den Fokus hat."},
    {Kind::Item, "Eingabe", "Play, wenn die Wiedergabe steht."},
    {Kind::Item, "Leertaste", "Stopp während der Wiedergabe, sonst Play."},
    {Kind::Item, "Ziffernblock 0", "Stopp während der Wiedergabe."},

    {Kind::Heading, nullptr, "Der Signalweg"},
    {Kind::Paragraph, nullptr,
     "Das Signal wird von steilen, phasentreuen Frequenzweichen in ein bis fünf Bänder "
     "geteilt, die zusammen wieder das Eingangssignal ergeben. Jedes Band hat eine Verstärkung "
     "von bis zu 12 dB nach oben oder unten und eine eigene Kennlinie: eine Linie vom "
     "Eingangspegel zum Ausgangspegel, die Sie mit der Maus biegen. Ein vorausschauender "
     "Detektor folgt den Spitzen jedes Bandes, so dass die Verstärkung schon gesenkt ist, wenn "
     "eine Spitze ankommt. Die Bänder werden addiert (oder, mit Solo, nur das aktive Band "
     "gespielt), die Output-Verstärkung wird angewandt, und der Soft-Clipper hält das Ergebnis, "
     "wenn er eingeschaltet ist, innerhalb der Vollaussteuerung."},

    {Kind::Heading, nullptr, "Der Output-Regler"},
    {Kind::Item, "Drehen",
     "Drücken Sie auf den Knopf und bewegen Sie die Maus um ihn herum: der Zeiger folgt in "
     "Schritten von 0,5 dB, von -12 dB unten links bis +12 dB unten rechts. Ein Zug durch die "
     "Lücke unten springt nicht zum anderen Ende."},
    {Kind::Item, "Strg-Ziehen", "Dasselbe in feinen Schritten von 0,1 dB."},
    {Kind::Item, "Umschalt-Klick", "Zurück auf 0 dB."},
    {Kind::Item, "Mausrad", "0,5 dB je Raste, 0,1 dB mit gedrückter Strg-Taste."},
    {Kind::Paragraph, nullptr, "Das Fenster unter dem Knopf zeigt die Verstärkung in dB."},

    {Kind::Heading, nullptr, "Die Schalter"},
    {Kind::Item, "Complex",
     "Zwei Detektorstufen hintereinander, eine langsame und eine schnelle, die sich die "
     "Pegeländerung teilen: weich und unauffällig. Das ist die Voreinstellung."},
    {Kind::Item, "Classic",
     "Eine schnelle Stufe, die alles allein macht: straffer und hörbarer, mit kürzerer Latenz."},
    {Kind::Item, "SoftClip",
     "Ein sanfter Begrenzer nach der Output-Verstärkung, der den Klang innerhalb der "
     "Vollaussteuerung hält."},
    {Kind::Item, "Solo",
     "Nur das aktive Band ist zu hören: praktisch, um ein Band nach dem anderen einzustellen."},

    {Kind::Heading, nullptr, "Die Anzeige Frequency Bands"},
    {Kind::Paragraph, nullptr,
     "Die Frequenz läuft von links nach rechts auf einer Oktavskala, die Bandverstärkung von "
     "-12 dB unten bis +12 dB oben. Die Bänder erscheinen als Reiter zwischen ihren Grenzen; "
     "das aktive Band ist hellgrün. Die kleine Anzeige nennt den Wert dessen, was Sie ziehen: "
     "eine Grenze in Hz, ab 1000 Hz in kHz, eine Verstärkung in dB."},
    {Kind::Item, "Grenze",
     "Ziehen Sie einen Grenzgriff nach links oder rechts. Zwei Grenzen kommen sich nie näher "
     "als eine halbe Oktave; wer gegen die Nachbargrenze drückt, bleibt dort stehen. "
     "Umschalt-Klick setzt eine Grenze auf ihren gleichmäßig verteilten Platz zurück; mit Strg "
     "bewegt sie sich in feinen Schritten."},
    {Kind::Item, "Band hinzufügen",
     "Ziehen Sie die äußerste Grenze vom Rand der Anzeige nach innen: zwischen dem Rand und "
     "der gezogenen Grenze entsteht ein neues Band (bis zu fünf Bänder)."},
    {Kind::Item, "Band entfernen",
     "Ziehen Sie eine Grenze auf den Rand der Anzeige: das Band dahinter verschwindet, und die "
     "Kennlinien der übrigen Bänder wandern mit ihren Bändern."},
    {Kind::Item, "Verstärkung",
     "Ziehen Sie den Griff eines Bandes nach oben oder unten, um seine Verstärkung zu ändern. "
     "Mit Strg geht es in feinen Schritten von 0,01 dB je Pixel; Umschalt-Klick setzt 0 dB; "
     "auch das Mausrad über einem Griff bewegt ihn."},
    {Kind::Item, "Aktives Band",
     "Ein Klick in ein Band macht es aktiv: die Anzeige Characteristic bearbeitet dann seine "
     "Kennlinie. Halten Sie die Taste und fahren Sie über die Anzeige, so wird jedes Band "
     "unter dem Zeiger der Reihe nach aktiv."},

    {Kind::Heading, nullptr, "Die Anzeige Characteristic"},
    {Kind::Paragraph, nullptr,
     "Der Eingangspegel läuft von links nach rechts, der Ausgangspegel von unten nach oben, "
     "beide von -120 dB bis zur Vollaussteuerung. Die gerade Diagonale lässt ein Band "
     "unverändert; eine Kennlinie darunter macht das Band leiser. Der am weitesten links "
     "liegende Punkt, der die Diagonale verlässt, wirkt als Schwelle des Bandes. Die "
     "Kennlinien aller Bänder werden gezeichnet, die aktive am hellsten und mit ihren Punkten "
     "als Griffe."},
    {Kind::Item, "Einfügen",
     "Ein Klick auf die aktive Kennlinie fügt dort einen Punkt ein (bis zu 32 Punkte)."},
    {Kind::Item, "Bewegen",
     "Ziehen Sie einen Punkt. Er bleibt zwischen seinen Nachbarn, so dass die Kennlinie immer "
     "steigt; die beiden Endpunkte bleiben am linken und rechten Rand. Mit Strg bewegt er "
     "sich in feinen Schritten."},
    {Kind::Item, "Löschen",
     "Umschalt-Klick auf einen Punkt. Die Endpunkte lassen sich nicht löschen."},
    {Kind::Item, "Auswählen",
     "Ziehen Sie ein Rechteck auf freier Fläche auf: die Punkte darin sind ausgewählt. Ziehen "
     "Sie dann einen von ihnen, und die ganze Gruppe bewegt sich wie ein Stück."},
    {Kind::Item, "Anzeige",
     "Während Sie einen Punkt ziehen, zeigt die Anzeige seinen Eingangspegel, "
     "Ausgangspegel und seine Verstärkung in dB."},
    {Kind::Item, "Pegelpunkt",
     "Der Punkt auf der aktiven Kennlinie zeigt den Pegel des Bandes während der Wiedergabe. "
     "Er wird rot, wenn der Pegel über dem oberen Ende der Kennlinie liegt."},

    {Kind::Heading, nullptr, "Die Presets"},
    {Kind::Item, "FM Radio",
     "Vier fest zusammengehaltene Bänder, Tiefen und Höhen um 3 dB angehoben, Soft-Clipping "
     "an: dicht und laut wie im Radio."},
    {Kind::Item, "Electric Bass",
     "Eine kräftige Kennlinie aus mehreren Punkten im untersten Band, die Mitten von 600 Hz "
     "bis 4 kHz um 9 dB angehoben: ein Bass, der vorn bleibt."},
    {Kind::Item, "Electric Guitar",
     "Starke Kompression mit Kennlinien, die unter der Vollaussteuerung enden, jedes Band "
     "angehoben: Sustain und Biss."},
    {Kind::Item, "Acoustic Guitar",
     "Sanfte Kennlinien aus vielen Punkten, Ausgang 6,5 dB leiser, Soft-Clipping aus: der "
     "Körper des Instruments ohne seine Spitzen."},
    {Kind::Paragraph, nullptr,
     "Ein Preset ersetzt die aktuelle Einstellung; ändern Sie sie danach nach Belieben. "
     "Dasselbe Preset noch einmal gewählt stellt es wieder her."},

    {Kind::Heading, nullptr, "Dateien und Wiedergabe"},
    {Kind::Paragraph, nullptr,
     "Eine lange Datei spielt ihre ersten 15 Sekunden immer wieder; eine kürzere spielt bis "
     "zu ihrem Ende, gefolgt von bis zu einer Sekunde Stille, und beginnt dann von vorn. Eine "
     "Monodatei ist auf beiden Seiten zu hören. Die Dateien der Demo liegen im Ordner Audio: "
     "eine vollständige Mischung in Audio/Compressor und einzelne Instrumente in "
     "Audio/Larkspur, manche in mono, mit 24 Bit oder 48 kHz."},
    {Kind::Paragraph, nullptr,
     "Ist die Soundausgabe von einem anderen Programm belegt, erscheint \"Output-Device busy\", "
     "und die Wiedergabe bleibt aus; drücken Sie Play noch einmal, sobald sie frei ist."},

    {Kind::Heading, nullptr, "Dieses Fenster"},
    {Kind::Paragraph, nullptr,
     "Blättern Sie mit der Leiste rechts oder mit dem Mausrad. Die Flaggen oben schalten "
     "zwischen Englisch und Deutsch um. Das Schließen dieses Fensters beendet das Programm "
     "nicht; Info öffnet es wieder. Das Schließen des Hauptfensters beendet das Programm."},

    {Kind::Footer, nullptr, "Compressor Demo - Grafik, Klang und Text für dieses Programm gemacht"},
};

}  // namespace

// The span takes its length from the array, so adding or removing a block needs no count to be
// updated. The array has static storage, which keeps the span and the pointers in it valid for the
// whole run; nothing is copied and the caller frees nothing. drawHelp relies on this by walking
// the same span several times: for measuring, counting headings, finding the title and footer, and
// drawing.
std::span<const Block> german() { return kGerman; }

}  // namespace help_text
