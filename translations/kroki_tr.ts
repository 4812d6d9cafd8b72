<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The Turkish of the messages that the program's shared core writes in
     English (the command line shows them as they are) and the desktop
     window shows in Turkish. Qt Linguist's format: a message's source is
     the English text with %1, %2... for the parts that vary (paths,
     numbers, reasons); the context "core" holds whole messages, tried in
     order, "activity" the words that name what a command is doing to a
     project. -->
<TS version="2.1" language="tr_TR" sourcelanguage="en">
<context>
    <name>core</name>
    <message>
        <source>the project %1 is being %2 by another process (waited %3 s); nothing was changed, run the command again when it has finished</source>
        <translation>%1 projesi başka bir işlemde kullanılıyor (%2 sürüyor; %3 sn beklendi); hiçbir şey değişmedi, o iş bitince komutu yeniden çalıştırın</translation>
    </message>
    <message>
        <source>the project %1 is in use by another process (waited %2 s); nothing was changed, run the command again when it has finished</source>
        <translation>%1 projesi başka bir işlemde kullanılıyor (%2 sn beklendi); hiçbir şey değişmedi, o iş bitince komutu yeniden çalıştırın</translation>
    </message>
    <message>
        <source>%1: the project cannot be locked for writing (%2); nothing was changed</source>
        <translation>%1: proje yazmak için kilitlenemedi (%2); hiçbir şey değişmedi</translation>
    </message>
    <message>
        <source>%1: the project cannot be locked for reading (%2)</source>
        <translation>%1: proje okumak için kilitlenemedi (%2)</translation>
    </message>
    <message>
        <source>%1: the project cannot be locked (%2)</source>
        <translation>%1: proje kilitlenemedi (%2)</translation>
    </message>
    <message>
        <source>%1: the drawing was changed on disk by another program or process since it was read; it is not overwritten and nothing was saved (open it again to work on what it holds now)</source>
        <translation>%1: çizim okunduktan sonra diskte başka bir program ya da işlem tarafından değiştirildi; üzerine yazılmadı, hiçbir şey kaydedilmedi (şimdiki haliyle çalışmak için yeniden açın)</translation>
    </message>
    <message>
        <source>%1: the sketch template did not exist; the default template was written there</source>
        <translation>%1: kroki şablonu yoktu; varsayılan şablon oraya yazıldı</translation>
    </message>
    <message>
        <source>%1: the folder of the sketches did not exist and was made</source>
        <translation>%1: kroki klasörü yoktu, oluşturuldu</translation>
    </message>
    <message>
        <source>no sketch template is set (Kroki_Sablon)</source>
        <translation>kroki şablonu ayarlanmamış (Kroki_Sablon)</translation>
    </message>
    <message>
        <source>the sketch template cannot be opened: %1</source>
        <translation>kroki şablonu açılamadı: %1</translation>
    </message>
    <message>
        <source>%1: the sketch template does not exist (write the default one with: kroki template new %2)</source>
        <translation>%1: kroki şablonu yok</translation>
    </message>
    <message>
        <source>%1: the output folder of the sketches does not exist</source>
        <translation>%1: krokilerin yazılacağı klasör yok</translation>
    </message>
    <message>
        <source>%1: the sketches cannot be written into this folder (%2)</source>
        <translation>%1: krokiler bu klasöre yazılamıyor (%2)</translation>
    </message>
    <message>
        <source>the project cannot be kept for undo in %1: %2; nothing was changed</source>
        <translation>proje geri almak için %1 içine saklanamadı: %2; hiçbir şey değişmedi</translation>
    </message>
    <message>
        <source>%1: the kept drawing was changed since (a program wrote into %2 in place); it cannot be put back, and nothing was changed</source>
        <translation>%1: saklanan çizim sonradan değişmiş (bir program %2 dosyasının içine yazmış); geri konulamaz, hiçbir şey değişmedi</translation>
    </message>
    <message>
        <source>%1: the project database exists already; a new project changes nothing of an existing one</source>
        <translation>%1: proje veritabanı zaten var; yeni proje var olanın hiçbir şeyini değiştirmez</translation>
    </message>
    <message>
        <source>%1: not a project database, or the database password is wrong or missing</source>
        <translation>%1: proje veritabanı değil ya da veritabanı parolası yanlış veya verilmemiş</translation>
    </message>
    <message>
        <source>%1: cannot read the project database (%2)</source>
        <translation>%1: proje veritabanı okunamadı (%2)</translation>
    </message>
    <message>
        <source>%1: cannot open the project database (%2)</source>
        <translation>%1: proje veritabanı açılamadı (%2)</translation>
    </message>
    <message>
        <source>%1: no such drawing file</source>
        <translation>%1: böyle bir çizim dosyası yok</translation>
    </message>
    <message>
        <source>%1: not a kroki drawing (.ncz): the file belongs to another program</source>
        <translation>%1: kroki çizimi (.ncz) değil: dosya başka bir programa ait</translation>
    </message>
    <message>
        <source>%1: not a kroki drawing (.ncz): the file is not an SQLite file</source>
        <translation>%1: kroki çizimi (.ncz) değil: dosya bir SQLite dosyası değil</translation>
    </message>
    <message>
        <source>%1: the drawing file is cut short</source>
        <translation>%1: çizim dosyası yarım kalmış</translation>
    </message>
    <message>
        <source>%1: the drawing was written by a newer version of kroki (file version %2)</source>
        <translation>%1: çizim kroki'nin daha yeni bir sürümüyle yazılmış (dosya sürümü %2)</translation>
    </message>
    <message>
        <source>%1: cannot read the DXF file</source>
        <translation>%1: DXF dosyası okunamadı</translation>
    </message>
</context>
<context>
    <name>activity</name>
    <message><source>divided</source><translation>bölme</translation></message>
    <message><source>drawn into sketches</source><translation>kroki oluşturma</translation></message>
    <message><source>read into its database</source><translation>grafik okuma</translation></message>
    <message><source>checked</source><translation>kontrol</translation></message>
    <message><source>changed</source><translation>değişiklik</translation></message>
    <message><source>renumbered</source><translation>yeniden numaralama</translation></message>
    <message><source>set up</source><translation>proje kurma</translation></message>
    <message><source>undone</source><translation>geri alma</translation></message>
    <message><source>redone</source><translation>yineleme</translation></message>
    <message><source>merging its sketches into one drawing</source><translation>tek dosya oluşturma</translation></message>
    <message><source>given its layer roles</source><translation>tabaka görevleri verme</translation></message>
    <message><source>read</source><translation>okuma</translation></message>
</context>
</TS>
