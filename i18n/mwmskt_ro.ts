<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ro_RO" sourcelanguage="en">
<context>
    <name>DeploymentSettings</name>
    <message>
        <source>The settings file %1 does not exist; it must set %2</source>
        <translation>Fișierul de setări %1 nu există; el trebuie să conțină %2</translation>
    </message>
    <message>
        <source>No settings file found (looked for %1); it must set %2</source>
        <translation>Nu s-a găsit niciun fișier de setări (căutat: %1); el trebuie să conțină %2</translation>
    </message>
    <message>
        <source>The setting %1 is missing from %2</source>
        <translation>Setarea %1 lipsește din %2</translation>
    </message>
    <message>
        <source>The setting %1 in %2 holds a comma outside quotes; write its value in double quotes</source>
        <translation>Setarea %1 din %2 conține o virgulă în afara ghilimelelor; scrieți valoarea între ghilimele duble</translation>
    </message>
</context>
<context>
    <name>DocumentScans</name>
    <message>
        <source>Scans of the document</source>
        <translation>Scanările documentului</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Ora</translation>
    </message>
    <message>
        <source>Barcode</source>
        <translation>Cod de bare</translation>
    </message>
    <message>
        <source>Article</source>
        <translation>Articol</translation>
    </message>
    <message>
        <source>Qty</source>
        <translation>Cant.</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Rezultat</translation>
    </message>
    <message>
        <source>Undo the scan…</source>
        <translation>Anulează scanarea…</translation>
    </message>
    <message>
        <source>Undo it</source>
        <translation>Anulează</translation>
    </message>
    <message>
        <source>Keep it</source>
        <translation>Păstrează</translation>
    </message>
    <message>
        <source>By operator, on the server:</source>
        <translation>Pe operator, pe server:</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>Scans</source>
        <translation>Scanări</translation>
    </message>
    <message>
        <source>Quantity</source>
        <translation>Cantitate</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Închide</translation>
    </message>
    <message>
        <source>%1 %2: the scans of this terminal</source>
        <translation>%1 %2: scanările acestui terminal</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>în așteptare</translation>
    </message>
    <message>
        <source>refused: %1</source>
        <translation>refuzată: %1</translation>
    </message>
    <message>
        <source>stored, undoes an earlier scan</source>
        <translation>înregistrată, anulează o scanare anterioară</translation>
    </message>
    <message>
        <source>stored, undone</source>
        <translation>înregistrată, anulată</translation>
    </message>
    <message>
        <source>stored</source>
        <translation>înregistrată</translation>
    </message>
    <message>
        <source>Undo the scan of %1, quantity %2, at %3? A row of %4 is added to the document; nothing is deleted.</source>
        <translation>Anulați scanarea lui %1, cantitatea %2, de la %3? Se adaugă documentului un rând cu %4; nu se șterge nimic.</translation>
    </message>
    <message>
        <source>Undoing the scan of %1…</source>
        <translation>Se anulează scanarea lui %1…</translation>
    </message>
    <message>
        <source>Undone: a row of %1 for %2 is stored.</source>
        <translation>Anulată: un rând cu %1 pentru %2 este înregistrat.</translation>
    </message>
    <message>
        <source>The server refused the undoing of %1: %2</source>
        <translation>Serverul a refuzat anularea lui %1: %2</translation>
    </message>
    <message>
        <source>By operator, on the server: reading…</source>
        <translation>Pe operator, pe server: se citește…</translation>
    </message>
    <message>
        <source>By operator, on the server: could not be read.
%1</source>
        <translation>Pe operator, pe server: nu s-a putut citi.
%1</translation>
    </message>
    <message>
        <source>Undone</source>
        <translation>Anulate</translation>
    </message>
    <message>
        <source>stored, its undoing waits</source>
        <translation>salvată, anularea ei așteaptă</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Etichetă</translation>
    </message>
</context>
<context>
    <name>Download</name>
    <message>
        <source>the server answered %1 %2</source>
        <translation>serverul a răspuns %1 %2</translation>
    </message>
    <message>
        <source>no answer within %L1 s</source>
        <translation>niciun răspuns în %L1 s</translation>
    </message>
</context>
<context>
    <name>ErrorHandler</name>
    <message>
        <source>Unknown error.</source>
        <translation>Eroare necunoscută.</translation>
    </message>
</context>
<context>
    <name>MediaCheck</name>
    <message>
        <source>Sounds are off: GStreamer could not start (%1).</source>
        <translation>Sunetele sunt oprite: GStreamer nu a putut porni (%1).</translation>
    </message>
    <message>
        <source>an MP3 decoder</source>
        <translation>un decodor MP3</translation>
    </message>
    <message>
        <source>an audio output</source>
        <translation>o ieșire audio</translation>
    </message>
    <message>
        <source>Sounds are off: GStreamer lacks %1. Install the Debian packages %2, then start the client again.</source>
        <translation>Sunetele sunt oprite: lui GStreamer îi lipsește %1. Instalați pachetele Debian %2, apoi porniți din nou clientul.</translation>
    </message>
    <message>
        <source>Sounds are off: the system&apos;s media framework cannot decode MP3 files. Install its media components (on Windows N editions, the Media Feature Pack), then start the client again.</source>
        <translation>Sunetele sunt oprite: sistemul multimedia nu poate decoda fișiere MP3. Instalați componentele sale multimedia (pe edițiile Windows N, Media Feature Pack), apoi porniți din nou clientul.</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <translation>%1 sau %2</translation>
    </message>
</context>
<context>
    <name>RememberedLogin</name>
    <message>
        <source>The remembered login %1 could not be read: %2</source>
        <translation>Autentificarea reținută %1 nu a putut fi citită: %2</translation>
    </message>
    <message>
        <source>not an object</source>
        <translation>nu este un obiect</translation>
    </message>
    <message>
        <source>The remembered login %1 could not be saved: %2</source>
        <translation>Autentificarea reținută %1 nu a putut fi salvată: %2</translation>
    </message>
</context>
<context>
    <name>ScanJournal</name>
    <message>
        <source>The scan journal %1 could not be read: %2</source>
        <translation>Jurnalul de scanări %1 nu a putut fi citit: %2</translation>
    </message>
    <message>
        <source>The scan journal %1 could not be written: %2</source>
        <translation>Jurnalul de scanări %1 nu a putut fi scris: %2</translation>
    </message>
    <message>
        <source>The scan journal %1 could not be opened: %2</source>
        <translation>Jurnalul de scanări %1 nu a putut fi deschis: %2</translation>
    </message>
    <message>
        <source>The scan journal %1 could not be created: %2</source>
        <translation>Jurnalul de scanări %1 nu a putut fi creat: %2</translation>
    </message>
    <message>
        <source>The scan journal %1 could not be upgraded: %2</source>
        <translation>Jurnalul de scanări %1 nu a putut fi actualizat: %2</translation>
    </message>
    <message>
        <source>The scan journal %1 is damaged and could not be set aside as %2.</source>
        <translation>Jurnalul de scanări %1 este deteriorat și nu a putut fi pus deoparte ca %2.</translation>
    </message>
    <message>
        <source>The scan journal was damaged. It was set aside whole, as %1, and a new one started: scans kept only in it are not sent. Tell your administrator.</source>
        <translation>Jurnalul de scanări era deteriorat. A fost pus deoparte întreg, ca %1, și s-a început unul nou: scanările păstrate doar în el nu se trimit. Anunțați administratorul.</translation>
    </message>
    <message>
        <source>The scan journal %1 is being mended by another copy of the client.</source>
        <translation>Jurnalul de scanări %1 este reparat de o altă copie a programului.</translation>
    </message>
</context>
<context>
    <name>ScanNews</name>
    <message>
        <source>The database server cannot be reached now; scanning goes on.</source>
        <translation>Serverul bazei de date nu poate fi contactat acum; scanarea continuă.</translation>
    </message>
    <message>
        <source>Refused: %1%2: %3</source>
        <translation>Refuzată: %1%2: %3</translation>
    </message>
    <message numerus="yes">
        <source>%Ln scans wait for the network: they are sent as soon as the server answers.</source>
        <translation>
            <numerusform>O scanare așteaptă rețeaua: este trimisă de îndată ce serverul răspunde.</numerusform>
            <numerusform>%Ln scanări așteaptă rețeaua: sunt trimise de îndată ce serverul răspunde.</numerusform>
            <numerusform>%Ln de scanări așteaptă rețeaua: sunt trimise de îndată ce serverul răspunde.</numerusform>
        </translation>
    </message>
    <message>
        <source>Earlier scans stored since: %L1.</source>
        <translation>Scanări anterioare înregistrate între timp: %L1.</translation>
    </message>
    <message>
        <source>Scans the server refused: %L1. Open their document to see why.</source>
        <translation>Scanări refuzate de server: %L1. Deschideți documentul lor pentru a vedea motivul.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln scans are being checked with the server: the answer to their storing was lost.</source>
        <translation>
            <numerusform>O scanare se verifică la server: răspunsul la salvarea ei s-a pierdut.</numerusform>
            <numerusform>%Ln scanări se verifică la server: răspunsul la salvarea lor s-a pierdut.</numerusform>
            <numerusform>%Ln de scanări se verifică la server: răspunsul la salvarea lor s-a pierdut.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln scans wait for the network.</source>
        <translation>
            <numerusform>O scanare așteaptă rețeaua.</numerusform>
            <numerusform>%Ln scanări așteaptă rețeaua.</numerusform>
            <numerusform>%Ln de scanări așteaptă rețeaua.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln scans wait: the database server cannot store them now, and they are sent again shortly.</source>
        <translation>
            <numerusform>O scanare așteaptă: serverul bazei de date nu o poate salva acum și este trimisă din nou în curând.</numerusform>
            <numerusform>%Ln scanări așteaptă: serverul bazei de date nu le poate salva acum și sunt trimise din nou în curând.</numerusform>
            <numerusform>%Ln de scanări așteaptă: serverul bazei de date nu le poate salva acum și sunt trimise din nou în curând.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ScanSender</name>
    <message>
        <source>The name %1 could not be looked up: %2</source>
        <translation>Numele %1 nu a putut fi găsit: %2</translation>
    </message>
    <message>
        <source>The name %1 could not be looked up in time.</source>
        <translation>Numele %1 nu a putut fi găsit la timp.</translation>
    </message>
    <message>
        <source>The database server cannot be reached.</source>
        <translation>Serverul bazei de date nu poate fi contactat.</translation>
    </message>
    <message>
        <source>The database server cannot be reached now.</source>
        <translation>Serverul bazei de date nu poate fi contactat acum.</translation>
    </message>
    <message>
        <source>Another copy of the program on this terminal sends its scans, these included.</source>
        <translation>O altă copie a programului de pe acest terminal trimite scanările, inclusiv pe acestea.</translation>
    </message>
    <message>
        <source>The answer to its storing was lost.</source>
        <translation>Răspunsul la salvarea ei s-a pierdut.</translation>
    </message>
</context>
<context>
    <name>ScanSession</name>
    <message>
        <source>lot %1</source>
        <translation>lot %1</translation>
    </message>
    <message>
        <source>expiry %1</source>
        <translation>expiră %1</translation>
    </message>
    <message>
        <source>serial %1</source>
        <translation>nr. serie %1</translation>
    </message>
    <message>
        <source>pallet %1</source>
        <translation>palet %1</translation>
    </message>
    <message>
        <source>GS1 label: %1 of GTIN %2 (contents).</source>
        <translation>Etichetă GS1: cantitatea %1, GTIN %2 (conținut).</translation>
    </message>
    <message>
        <source>GS1 label: %1 of GTIN %2.</source>
        <translation>Etichetă GS1: cantitatea %1, GTIN %2.</translation>
    </message>
    <message>
        <source>Expired: the expiry date, %1, has passed.</source>
        <translation>Expirat: data de expirare, %1, a trecut.</translation>
    </message>
    <message>
        <source>The undoing of %1 could not be kept on this terminal.</source>
        <translation>Anularea lui %1 nu a putut fi păstrată pe acest terminal.</translation>
    </message>
    <message>
        <source>The scan of %1 at %2 is undone already, or not stored: it is not undone again.</source>
        <translation>Scanarea lui %1 de la %2 este deja anulată sau nu este înregistrată: nu se anulează din nou.</translation>
    </message>
    <message>
        <source>The scan of %1 could not be kept on this terminal, so it was not taken: scan it again once the journal can be written.</source>
        <translation>Scanarea lui %1 nu a putut fi păstrată pe acest terminal, deci nu a fost preluată: scanați din nou când jurnalul poate fi scris.</translation>
    </message>
    <message>
        <source>The list could not be refreshed; it shows what the server had before.
%1</source>
        <translation>Lista nu a putut fi reîmprospătată; arată ce avea serverul înainte.
%1</translation>
    </message>
    <message>
        <source>The document is not complete on the server: %1 expected, %2 scanned. It was not marked printed.</source>
        <translation>Documentul nu este complet pe server: %1 așteptat, %2 scanat. Nu a fost marcat listat.</translation>
    </message>
    <message>
        <source>The document is no longer complete: %1 expected, %2 scanned.</source>
        <translation>Documentul nu mai este complet: %1 așteptat, %2 scanat.</translation>
    </message>
    <message>
        <source>net weight %1</source>
        <translation>greutate netă %1</translation>
    </message>
    <message>
        <source>gross weight %1</source>
        <translation>greutate brută %1</translation>
    </message>
    <message>
        <source>Best-before date passed: %1.</source>
        <translation>Data minimală de valabilitate a trecut: %1.</translation>
    </message>
    <message>
        <source>Not taken: this carton expired on %1, and this terminal takes no expired cartons.</source>
        <translation>Nepreluat: acest bax a expirat pe %1, iar acest terminal nu preia baxuri expirate.</translation>
    </message>
    <message>
        <source>Not taken: this carton&apos;s best-before date, %1, has passed, and this terminal takes no such cartons.</source>
        <translation>Nepreluat: data minimală de valabilitate a acestui bax, %1, a trecut, iar acest terminal nu preia astfel de baxuri.</translation>
    </message>
    <message>
        <source>best before %1</source>
        <translation>data minimală de valabilitate %1</translation>
    </message>
    <message>
        <source>No article has this carton&apos;s GTIN, %1: it is stored as an unknown code. Have the GTIN added to its article.</source>
        <translation>Niciun articol nu are GTIN-ul acestui bax, %1: a fost salvat drept cod necunoscut. Cereți adăugarea GTIN-ului la articolul lui.</translation>
    </message>
    <message numerus="yes">
        <source>The barcode %1… has %Ln characters, more than the %2 a scan can hold: it was not taken.</source>
        <translation>
            <numerusform>Codul de bare %1… are un caracter, mai mult decât cele %2 pe care le poate cuprinde o scanare: nu a fost preluat.</numerusform>
            <numerusform>Codul de bare %1… are %Ln caractere, mai mult decât cele %2 pe care le poate cuprinde o scanare: nu a fost preluat.</numerusform>
            <numerusform>Codul de bare %1… are %Ln de caractere, mai mult decât cele %2 pe care le poate cuprinde o scanare: nu a fost preluat.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln scans of this document are not stored yet: it can be closed once the server has them.</source>
        <translation>
            <numerusform>O scanare a acestui document nu este încă înregistrată: documentul poate fi închis după ce serverul o primește.</numerusform>
            <numerusform>%Ln scanări ale acestui document nu sunt încă înregistrate: documentul poate fi închis după ce serverul le primește.</numerusform>
            <numerusform>%Ln de scanări ale acestui document nu sunt încă înregistrate: documentul poate fi închis după ce serverul le primește.</numerusform>
        </translation>
    </message>
    <message>
        <source>Stored as typed: an article has the code %1 itself; quantity %2.</source>
        <translation>Salvat așa cum a fost tastat: un articol are chiar codul %1; cantitatea %2.</translation>
    </message>
</context>
<context>
    <name>TmLogin</name>
    <message>
        <source>%1; the sound files are not fetched.</source>
        <translation>%1; fișierele de sunet nu sunt descărcate.</translation>
    </message>
    <message>
        <source>Could not download %1 from %2: %3</source>
        <translation>Nu s-a putut descărca %1 de la %2: %3</translation>
    </message>
</context>
<context>
    <name>TmScaneazaWMS</name>
    <message>
        <source>Kept on this terminal: it is sent once the network is back.</source>
        <translation>Păstrată pe acest terminal: este trimisă când revine rețeaua.</translation>
    </message>
    <message>
        <source>Scans (F2)</source>
        <translation>Scanări (F2)</translation>
    </message>
    <message>
        <source>Seen</source>
        <translation>Văzut</translation>
    </message>
    <message>
        <source>The document&apos;s list could not be read; scanning goes on, and the list comes with the next scan.</source>
        <translation>Lista documentului nu a putut fi citită; scanarea continuă, iar lista vine cu următoarea scanare.</translation>
    </message>
    <message>
        <source>Earlier scan of %1: stored.</source>
        <translation>Scanarea anterioară a lui %1: înregistrată.</translation>
    </message>
    <message>
        <source>The connection dropped, but the scan was stored.</source>
        <translation>Conexiunea s-a întrerupt, dar scanarea a fost înregistrată.</translation>
    </message>
    <message>
        <source>The scan of %1 is undone: a row of %2 is stored.</source>
        <translation>Scanarea lui %1 este anulată: un rând cu %2 este înregistrat.</translation>
    </message>
    <message>
        <source>Undoing the scan of %1.</source>
        <translation>Se anulează scanarea lui %1.</translation>
    </message>
    <message>
        <source>Kept on this terminal: the server cannot store it now, and it is sent again shortly.</source>
        <translation>Păstrată pe acest terminal: serverul nu o poate salva acum și este trimisă din nou în curând.</translation>
    </message>
    <message>
        <source>%1: no location in this warehouse.</source>
        <translation>%1: nicio locație în această magazie.</translation>
    </message>
    <message>
        <source>Locations of %1: %2</source>
        <translation>Locațiile pentru %1: %2</translation>
    </message>
</context>
<context>
    <name>db</name>
    <message>
        <source>The statement %1 is missing from the program</source>
        <translation>Instrucțiunea %1 lipsește din program</translation>
    </message>
</context>
<context>
    <name>db::Connection</name>
    <message>
        <source>Unexpected answer from the server in pipeline mode</source>
        <translation>Răspuns neașteptat de la server în modul pipeline</translation>
    </message>
    <message>
        <source>Out of memory while connecting to %1</source>
        <translation>Memorie insuficientă la conectarea la %1</translation>
    </message>
    <message>
        <source>The database server did not answer within %1 s. Check the network connection.</source>
        <translation>Serverul bazei de date nu a răspuns în %1 s. Verificați conexiunea la rețea.</translation>
    </message>
    <message>
        <source>The server rolled the transaction back</source>
        <translation>Serverul a anulat tranzacția</translation>
    </message>
    <message numerus="yes">
        <source>The server stored %Ln rows instead of one (%1).</source>
        <translation>
            <numerusform>Serverul a înregistrat un rând în loc de unul (%1).</numerusform>
            <numerusform>Serverul a înregistrat %Ln rânduri în loc de unul (%1).</numerusform>
            <numerusform>Serverul a înregistrat %Ln de rânduri în loc de unul (%1).</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>db::ParamList</name>
    <message>
        <source>Invalid date value: %1</source>
        <translation>Valoare de dată nevalidă: %1</translation>
    </message>
    <message>
        <source>Parameter &apos;%1&apos; not found</source>
        <translation>Parametrul &apos;%1&apos; nu a fost găsit</translation>
    </message>
    <message>
        <source>%1: parameter &apos;%2&apos; has no value</source>
        <translation>%1: parametrul &apos;%2&apos; nu are valoare</translation>
    </message>
</context>
<context>
    <name>db::Query</name>
    <message>
        <source>%1: Field &apos;%2&apos; not found</source>
        <translation>%1: câmpul &apos;%2&apos; nu a fost găsit</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; not found</source>
        <translation>Câmpul &apos;%1&apos; nu a fost găsit</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos;: &apos;%2&apos; is not a valid %3</source>
        <translation>Câmpul &apos;%1&apos;: &apos;%2&apos; nu este o valoare validă (%3)</translation>
    </message>
    <message>
        <source>Dataset not in edit or insert mode</source>
        <translation>Setul de date nu este în modul de editare sau de inserare</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; cannot be modified</source>
        <translation>Câmpul &apos;%1&apos; nu poate fi modificat</translation>
    </message>
    <message>
        <source>Dataset is read-only</source>
        <translation>Setul de date este doar pentru citire</translation>
    </message>
    <message>
        <source>boolean</source>
        <translation>valoare logică</translation>
    </message>
    <message>
        <source>integer</source>
        <translation>număr întreg</translation>
    </message>
    <message>
        <source>number</source>
        <translation>număr</translation>
    </message>
    <message>
        <source>date</source>
        <translation>dată</translation>
    </message>
    <message>
        <source>timestamp</source>
        <translation>dată și oră</translation>
    </message>
    <message>
        <source>text</source>
        <translation>text</translation>
    </message>
    <message numerus="yes">
        <source>Value too long for field &apos;%1&apos;: at most %Ln characters</source>
        <translation>
            <numerusform>Valoare prea lungă pentru câmpul &apos;%1&apos;: cel mult un caracter</numerusform>
            <numerusform>Valoare prea lungă pentru câmpul &apos;%1&apos;: cel mult %Ln caractere</numerusform>
            <numerusform>Valoare prea lungă pentru câmpul &apos;%1&apos;: cel mult %Ln de caractere</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>gs1</name>
    <message>
        <source>%1 has no data.</source>
        <translation>%1 nu are date.</translation>
    </message>
    <message>
        <source>%1 must be digits only: %2.</source>
        <translation>%1 trebuie să conțină doar cifre: %2.</translation>
    </message>
    <message>
        <source>The check digit of %1%2 is wrong.</source>
        <translation>Cifra de control a lui %1%2 este greșită.</translation>
    </message>
    <message>
        <source>%1%2 is not a date (YYMMDD).</source>
        <translation>%1%2 nu este o dată (AALLZZ).</translation>
    </message>
    <message>
        <source>No GS1 Application Identifier starts at &quot;%1&quot;.</source>
        <translation>Niciun identificator de aplicație GS1 nu începe la „%1”.</translation>
    </message>
    <message>
        <source>(%1)%2 runs into what may be further elements: set the scanner to send the GS1 separator (FNC1 as GS).</source>
        <translation>(%1)%2 poate cuprinde și elementele care urmează: setați scanerul să trimită separatorul GS1 (FNC1 ca GS).</translation>
    </message>
    <message>
        <source>The code holds no GS1 element.</source>
        <translation>Codul nu cuprinde niciun element GS1.</translation>
    </message>
    <message>
        <source>(%1) is not a GS1 Application Identifier.</source>
        <translation>(%1) nu este un identificator de aplicație GS1.</translation>
    </message>
    <message>
        <source>The GS1 code names no article: it has neither (01) nor (02).</source>
        <translation>Codul GS1 nu indică niciun articol: nu are nici (01), nici (02).</translation>
    </message>
    <message>
        <source>The GS1 code of pallet %1 names no article: scan its cartons, or a label with (02).</source>
        <translation>Codul GS1 al paletului %1 nu indică niciun articol: scanați cutiile lui sau o etichetă cu (02).</translation>
    </message>
    <message>
        <source>The GS1 code counts no items.</source>
        <translation>Codul GS1 nu numără nicio bucată.</translation>
    </message>
    <message>
        <source>This GS1 code cannot be read: %1</source>
        <translation>Acest cod GS1 nu poate fi citit: %1</translation>
    </message>
    <message>
        <source>%1 must start with %2 digits: %3.</source>
        <translation>%1 trebuie să înceapă cu %2 cifre: %3.</translation>
    </message>
    <message>
        <source>%1%2 is not a date and time (YYMMDDhhmm).</source>
        <translation>%1%2 nu este o dată și o oră (AALLZZhhmm).</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not written as GS1 elements, (AI)data one after the other.</source>
        <translation>„%1” nu este scris ca elemente GS1, (AI)date unul după altul.</translation>
    </message>
    <message>
        <source>(%1) appears twice, as %2 and as %3.</source>
        <translation>(%1) apare de două ori, ca %2 și ca %3.</translation>
    </message>
    <message>
        <source>(01) and (02) cannot stand together: (01) names the carton itself, (02) the goods it holds.</source>
        <translation>(01) și (02) nu pot sta împreună: (01) indică baxul însuși, (02) marfa pe care o conține.</translation>
    </message>
    <message>
        <source>(01) and (37) cannot stand together: (37) counts the goods that (02) names.</source>
        <translation>(01) și (37) nu pot sta împreună: (37) numără marfa pe care o indică (02).</translation>
    </message>
    <message>
        <source>(02) needs (37), the count of the goods it names.</source>
        <translation>(02) are nevoie de (37), numărul bucăților de marfă pe care o indică.</translation>
    </message>
    <message>
        <source>(30) and (37) cannot stand together: each would give the count.</source>
        <translation>(30) și (37) nu pot sta împreună: fiecare ar da numărul de bucăți.</translation>
    </message>
    <message>
        <source>This GS1 code is not taken: %1</source>
        <translation>Acest cod GS1 nu este preluat: %1</translation>
    </message>
    <message numerus="yes">
        <source>%1 must have %n characters, not %2.</source>
        <translation>
            <numerusform>%1 trebuie să aibă un caracter, nu %2.</numerusform>
            <numerusform>%1 trebuie să aibă %n caractere, nu %2.</numerusform>
            <numerusform>%1 trebuie să aibă %n de caractere, nu %2.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 needs at least %n characters, not %2.</source>
        <translation>
            <numerusform>%1 trebuie să aibă cel puțin un caracter, nu %2.</numerusform>
            <numerusform>%1 trebuie să aibă cel puțin %n caractere, nu %2.</numerusform>
            <numerusform>%1 trebuie să aibă cel puțin %n de caractere, nu %2.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 holds at most %n characters, not %2.</source>
        <translation>
            <numerusform>%1 are cel mult un caracter, nu %2.</numerusform>
            <numerusform>%1 are cel mult %n caractere, nu %2.</numerusform>
            <numerusform>%1 are cel mult %n de caractere, nu %2.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>(%1) holds at most %n characters, not %2: the GS1 separator after it may be missing; set the scanner to send it (FNC1 as GS).</source>
        <translation>
            <numerusform>(%1) are cel mult un caracter, nu %2: poate lipsi separatorul GS1 de după el; setați scanerul să îl trimită (FNC1 ca GS).</numerusform>
            <numerusform>(%1) are cel mult %n caractere, nu %2: poate lipsi separatorul GS1 de după el; setați scanerul să îl trimită (FNC1 ca GS).</numerusform>
            <numerusform>(%1) are cel mult %n de caractere, nu %2: poate lipsi separatorul GS1 de după el; setați scanerul să îl trimită (FNC1 ca GS).</numerusform>
        </translation>
    </message>
</context>
</TS>
